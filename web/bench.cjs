// ./dev web bench: the browser build's figures in Debian's headless chromium, each against its
// goal. Not a test: it reports and judges nothing.
//   transfer   the site's files gzipped (goal: at most 2.5 MB)
//   start      the first main-screen frame after navigation, against the first frame of a
//              minimal SDL2 program built the same way, medians of 3 runs each (goal: 3x)
//   frames     the longest frame after the main screen is up in the scripted flows of the
//              demo (typing, count-up, result, language switch, adverts), over 3 runs of it,
//              each run's median, mean and longest frame and its count over 16.7 ms beside (goal:
//              16.7 ms in every run)
//   memory     the wasm memory at the end of the demo; it only grows, so this is its peak
//              (goal: 64 MB)
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const { spawn } = require("node:child_process");
const puppeteer = require("puppeteer-core");

const root = path.resolve(__dirname, "..");
const site = path.resolve(process.env.HEARTFILL_SITE);
const floor = path.resolve(process.env.HEARTFILL_FLOOR);
const promoProgram = path.resolve(process.env.HEARTFILL_PROMO);

function startServer(command, args) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ["ignore", "pipe", "ignore"] });
    let out = "";
    child.stdout.on("data", (d) => {
      out += d;
      if (out.includes("\n")) resolve({ child, url: out.split("\n")[0].trim() });
    });
    child.on("exit", (code) => reject(new Error(`${command} ended (${code})`)));
  });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

(async () => {
  let transfer = 0;
  for (const f of fs.readdirSync(site))
    transfer += zlib.gzipSync(fs.readFileSync(path.join(site, f)), { level: 9 }).length;

  const served = fs.mkdtempSync(path.join(require("node:os").tmpdir(), "heartfill-bench-"));
  for (const f of fs.readdirSync(site)) fs.symlinkSync(path.join(site, f), path.join(served, f));
  for (const f of fs.readdirSync(floor)) fs.symlinkSync(path.join(floor, f), path.join(served, f));
  fs.copyFileSync(path.join(root, "assets/demo.script"), path.join(served, "demo.script"));
  const web = await startServer("node", [path.join(root, "web/serve.mjs"), served]);
  const promo = await startServer(promoProgram, ["--root", path.join(root, "assets/promo"), "--port", "0"]);
  const browser = await puppeteer.launch({
    executablePath: process.env.HEARTFILL_CHROMIUM || "/usr/bin/chromium", headless: true,
    args: ["--no-sandbox", "--enable-unsafe-swiftshader", "--use-angle=swiftshader"] });
  const open = async (address, until) => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 2 });
    await page.goto(address);
    await page.waitForFunction(until, { timeout: 240000, polling: 50 });
    return { page, context };
  };
  const starts = [], floors = [];
  for (let i = 0; i < 3; ++i) {
    let r = await open(web.url + "floor.html", () => window.heartfillMarks && window.heartfillMarks.first);
    floors.push(await r.page.evaluate(() => window.heartfillMarks.first));
    await r.context.close();
    r = await open(web.url + "?ads=none", () => window.heartfillMarks && window.heartfillMarks.main);
    starts.push(await r.page.evaluate(() => window.heartfillMarks.main));
    await r.context.close();
  }
  // A frame's cost hangs on what else the machine does at that moment: the demo is run a few
  // times, each in a fresh context, so that one lucky run does not stand for the page.
  const runs = [];
  for (let i = 0; i < 3; ++i) {
    const demo = await open(`${web.url}?script=/demo.script&ads=test&seed=7&promo=${promo.url}`,
                            () => window.heartfillExit !== undefined);
    runs.push(await demo.page.evaluate(() => ({
      exit: window.heartfillExit,
      after: window.heartfillFrames.slice(window.heartfillMarks.mainFrame + 1),
      memory: Module.HEAPU8.length })));
    await demo.context.close();
  }
  await browser.close();
  web.child.kill();
  promo.child.kill();
  fs.rmSync(served, { recursive: true, force: true });

  const longest = (run) => Math.max(...run.after);
  const mean = (xs) => xs.reduce((sum, x) => sum + x, 0) / xs.length;
  const over = (run) => run.after.filter((ms) => ms > 1000 / 60).length;
  const mb = (n) => (n / 1e6).toFixed(2) + " MB";
  console.log(`transfer  ${mb(transfer)} gzipped (goal: at most 2.5 MB)`);
  console.log(`start     first main frame ${median(starts).toFixed(0)} ms, floor's first frame ` +
              `${median(floors).toFixed(0)} ms: ${(median(starts) / median(floors)).toFixed(2)}x (goal: 3x)`);
  const each = runs.map((r) => `median ${median(r.after).toFixed(1)} ms, mean ${mean(r.after).toFixed(2)} ms, longest ${longest(r).toFixed(1)} ms, ` +
                                `${over(r)} over of ${r.after.length}` +
                                (r.exit === 0 ? "" : ` (status ${r.exit})`));
  console.log(`frames    demo, ${runs.length} runs: longest frame after the main screen ` +
              `${Math.max(...runs.map(longest)).toFixed(1)} ms, ` +
              `${runs.reduce((n, r) => n + over(r), 0)} over 16.7 ms (goal: none); ` +
              `each run: ${each.join("; ")}`);
  console.log(`memory    ${mb(Math.max(...runs.map((r) => r.memory)))} of wasm memory at the end of ` +
              `a run (goal: at most 64 MB)`);
})().catch((e) => {
  console.error("web bench: " + e.message);
  process.exit(1);
});
