// The browser build in a real browser: Debian's chromium, headless, driven by puppeteer-core; the
// site served by a plain static server on loopback with no special headers, the promotion server
// on a port of its own (another origin). Run by ./dev test:
//   HEARTFILL_SITE=build/web/site HEARTFILL_PROGRAM=build/plain/heartfill \
//   HEARTFILL_PROMO=build/plain/tools/promo_server/heartfill-promo node --test web/tests/
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { spawn, spawnSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const net = require("node:net");
const puppeteer = require("puppeteer-core");

const root = path.resolve(__dirname, "../..");
const site = path.resolve(process.env.HEARTFILL_SITE || "build/web/site");
const program = path.resolve(process.env.HEARTFILL_PROGRAM || "build/plain/heartfill");
const promoProgram = path.resolve(
  process.env.HEARTFILL_PROMO || "build/plain/tools/promo_server/heartfill-promo");
const chromium = process.env.HEARTFILL_CHROMIUM || "/usr/bin/chromium";

// The display both runs take: a phone's 360 x 640 CSS pixels at a device pixel ratio of 2.
const display = { width: 360, height: 640, ratio: 2 };
const displayOption = `${display.width * display.ratio}x${display.height * display.ratio}`;

const work = fs.mkdtempSync(path.join(os.tmpdir(), "heartfill-web-"));
let browser, siteUrl, brokenSiteUrl, promoUrl;
const processes = [];

// Starts a program whose first line on standard output is its address.
function startServer(command, args) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ["ignore", "pipe", "ignore"] });
    processes.push(child);
    let out = "";
    child.stdout.on("data", (d) => {
      out += d;
      const line = out.split("\n")[0];
      if (out.includes("\n")) resolve(line.trim());
    });
    child.on("exit", (code) => reject(new Error(`${command} ended (${code}) before its address`)));
  });
}

// A port nothing listens on: taken from the system, then let go.
function closedPort() {
  return new Promise((resolve) => {
    const s = net.createServer().listen(0, "127.0.0.1", () => {
      const port = s.address().port;
      s.close(() => resolve(port));
    });
  });
}

before(async () => {
  // The site's files and the scripts, served together from one folder of the test's own.
  const served = path.join(work, "site");
  fs.mkdirSync(served);
  for (const f of fs.readdirSync(site)) fs.symlinkSync(path.join(site, f), path.join(served, f));
  for (const f of ["demo.script", "demo-store.script"])
    fs.copyFileSync(path.join(root, "assets", f), path.join(served, f));
  for (const f of fs.readdirSync(path.join(root, "tests/data/web")))
    fs.copyFileSync(path.join(root, "tests/data/web", f), path.join(served, f));
  siteUrl = await startServer("node", [path.join(root, "web/serve.mjs"), served]);
  // The same site with its program damaged (as a cut-off upload or a proxy's error page gives).
  const broken = path.join(work, "broken");
  fs.mkdirSync(broken);
  for (const f of fs.readdirSync(site))
    if (f !== "heartfill.wasm") fs.symlinkSync(path.join(site, f), path.join(broken, f));
  fs.writeFileSync(path.join(broken, "heartfill.wasm"), "<html>502 Bad Gateway</html>\n");
  brokenSiteUrl = await startServer("node", [path.join(root, "web/serve.mjs"), broken]);
  promoUrl = await startServer(promoProgram, ["--root", path.join(root, "assets/promo"), "--port", "0"]);
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ["--no-sandbox", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
           "--disable-background-timer-throttling", "--disable-renderer-backgrounding"],
  });
});

after(async () => {
  if (browser) await browser.close();
  for (const p of processes) p.kill();
  fs.rmSync(work, { recursive: true, force: true });
});

// Opens the page with the query in a context of its own, with storage of its own (or in the
// context given, whose storage it shares), as a touch screen's when `touch` is true,
// collecting its console lines and the addresses it opens (with whether the user's gesture was
// still active, as a browser asks before it lets a page open one).
async function openPage(query, context, touch = false, url = siteUrl, before = () => {}) {
  const page = await (context || (await browser.createBrowserContext())).newPage();
  await page.setViewport({ width: display.width, height: display.height,
                           deviceScaleFactor: display.ratio, hasTouch: touch });
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  page.on("pageerror", (e) => lines.push("pageerror: " + e.message));
  await page.evaluateOnNewDocument(() => {
    window.heartfillOpened = [];
    window.open = (url) => {
      window.heartfillOpened.push({ url: String(url), gesture: navigator.userActivation.isActive });
      return null;
    };
  });
  await page.evaluateOnNewDocument(before);
  const requested = [];
  page.on("request", (r) => requested.push(new URL(r.url()).pathname));
  await page.goto(url + "?" + new URLSearchParams(query).toString());
  return { page, lines, requested };
}

// Waits for the script to end; its exit status.
async function exitStatus(page, seconds) {
  await page.waitForFunction(() => window.heartfillExit !== undefined,
                             { timeout: seconds * 1000, polling: 100 });
  return page.evaluate(() => window.heartfillExit);
}

function stateLines(lines) {
  return lines.filter((l) => l.startsWith("{")).map((l) => JSON.parse(l));
}

// The desktop's off-screen run of a script, in a folder of its own: its state lines, its status
// and the folder (its pictures).
function desktopRun(script, args) {
  const dir = fs.mkdtempSync(path.join(work, "desktop-"));
  fs.mkdirSync(path.join(dir, "out"));
  const r = spawnSync(program, ["--offscreen", "--script", path.join(root, script),
                                "--storage", path.join(dir, "storage"), "--log", path.join(dir, "log"),
                                "--display", displayOption, ...args],
                      { cwd: dir, encoding: "utf8", timeout: 120000 });
  return { status: r.status, states: stateLines(r.stdout.split("\n")), dir, stderr: r.stderr };
}

// Compares two PNGs in the page: the share of pixels whose channels differ by more than
// `near`, and the mean difference of a channel (0-255).
async function comparePictures(page, a, b, near) {
  return page.evaluate(async (a, b, near) => {
    const load = async (bytes) => {
      const bitmap = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: "image/png" }));
      const c = new OffscreenCanvas(bitmap.width, bitmap.height);
      const g = c.getContext("2d");
      g.drawImage(bitmap, 0, 0);
      return g.getImageData(0, 0, bitmap.width, bitmap.height);
    };
    const [x, y] = [await load(a), await load(b)];
    if (x.width !== y.width || x.height !== y.height)
      return { size: `${x.width}x${x.height} against ${y.width}x${y.height}` };
    let far = 0, sum = 0;
    for (let i = 0; i < x.data.length; i += 4) {
      let worst = 0;
      for (let c = 0; c < 3; ++c) {
        const d = Math.abs(x.data[i + c] - y.data[i + c]);
        sum += d;
        worst = Math.max(worst, d);
      }
      if (worst > near) ++far;
    }
    const pixels = x.data.length / 4;
    return { size: "same", far: far / pixels, mean: sum / (pixels * 3) };
  }, [...a], [...b], near);
}

test("the demo script gives the desktop's state lines, and its result picture", async (t) => {
  const args = ["--seed", "7", "--ads", "test", "--promo", promoUrl];
  const desktop = desktopRun("assets/demo.script", args);
  assert.equal(desktop.status, 0, desktop.stderr);
  const { page, lines } = await openPage({ script: "/demo.script", seed: 7, ads: "test",
                                           promo: promoUrl, display: displayOption });
  assert.equal(await exitStatus(page, 180), 0, lines.join("\n"));
  const states = stateLines(lines);
  // ROMEO + JULIET, 56 %, in English, German and Hindi, as the desktop's run has them.
  assert.equal(states.length, 3, lines.join("\n"));
  for (const s of states) assert.deepEqual([s.his, s.her, s.heart.val], ["ROMEO", "JULIET", 56]);
  assert.deepEqual(new Set(states.map((s) => s.language)).size, 3);
  assert.deepEqual(states, desktop.states);
  // The English result as the browser drew it, against the desktop's software renderer. In a
  // browser whose WebGL runs on the CPU (this headless one) the host draws as off-screen; through
  // a GPU's WebGL edges are rasterised and blended differently, so a pixel may differ by up to 48
  // levels of a channel; beyond that at most 0.5 % of the pixels, and 1 level on average (seen
  // here: none and 0.05 drawing as off-screen, 0.04 % and 0.11 through SwiftShader's WebGL).
  const shown = await page.evaluate(() => [...Module.FS.readFile("/out/demo-en-6-result.png")]);
  const drawn = fs.readFileSync(path.join(desktop.dir, "out/demo-en-6-result.png"));
  const diff = await comparePictures(page, shown, drawn, 48);
  t.diagnostic(`result picture: ${JSON.stringify(diff)}`);
  assert.equal(diff.size, "same");
  assert.ok(diff.far <= 0.005 && diff.mean <= 1, JSON.stringify(diff));
  await page.browserContext().close();
});

test("the chosen language survives a reload", async () => {
  const context = await browser.createBrowserContext();
  const first = await openPage({ script: "/switch-language.script", ads: "none" }, context);
  assert.equal(await exitStatus(first.page, 60), 0, first.lines.join("\n"));
  const chosen = stateLines(first.lines).at(-1).language;
  assert.notEqual(chosen, 0);
  // The write has reached the page's database.
  await first.page.waitForFunction(() => window.heartfillStorageBusy === false, { timeout: 10000 });
  await first.page.close();
  const again = await openPage({ script: "/state-after-start.script", ads: "none" }, context);
  assert.equal(await exitStatus(again.page, 60), 0, again.lines.join("\n"));
  assert.equal(stateLines(again.lines).at(-1).language, chosen);
  await context.close();
});

test("the house advert comes from another origin, and a press opens its store page", async () => {
  const { page, lines } = await openPage({ ads: "none", seed: 3, promo: promoUrl });
  await page.waitForFunction(() => {
    const s = window.heartfillState && window.heartfillState();
    return s && s.house && s.house.phase === "shown";
  }, { timeout: 60000, polling: 100 });
  // A real press and release in the middle of the page, where the advert's picture lies.
  await page.mouse.click(display.width / 2, display.height / 2);
  const opened = await page.evaluate(() => window.heartfillOpened);
  assert.equal(opened.length, 1, lines.join("\n"));
  assert.match(opened[0].url, /^https:\/\/play\.google\.com\/store\/apps\/details\?id=[A-Za-z0-9._~%-]+$/);
  // Within the gesture: a browser lets a page open a window there only.
  assert.equal(opened[0].gesture, true);
  await page.browserContext().close();
});

test("Escape is the back key: on the main screen it ends the app", async () => {
  const { page, lines } = await openPage({ ads: "none" });
  await page.waitForFunction(() => window.heartfillMarks && window.heartfillMarks.main,
                             { timeout: 60000, polling: 100 });
  await page.keyboard.press("Escape");
  assert.equal(await exitStatus(page, 10), 0, lines.join("\n"));
  await page.browserContext().close();
});

test("a promotion server that is not running is reported as a failure", async () => {
  const { page, lines } = await openPage({
    script: "/state-after-start.script", ads: "none",
    promo: `http://127.0.0.1:${await closedPort()}/app_promo/` });
  assert.equal(await exitStatus(page, 60), 0, lines.join("\n"));
  // As on the desktop: the failed picture load is logged with its reason, and the advert waits
  // for a picture.
  assert.ok(lines.some((l) => /^image \d+: \S/.test(l)), lines.join("\n"));
  assert.equal(stateLines(lines).at(-1).house.phase, "picture");
  await page.browserContext().close();
});

test("a bad script line ends the run with status 2 and its message", async () => {
  const { page, lines } = await openPage({ script: "/bad.script" });
  assert.equal(await exitStatus(page, 30), 2);
  assert.ok(lines.some((l) => l.includes("line 2: unknown command 'jump'")), lines.join("\n"));
  await page.browserContext().close();
});

test("a page that cannot run the program says so and ends a script's run with status 1",
     async (t) => {
  const shows = (page) => page.$eval("#status", (e) => e.textContent);
  const cases = [
    // A browser from before wasm's 128-bit vectors: nothing of the program is fetched.
    { name: "no vectors", url: siteUrl, reason: /no WebAssembly with 128-bit vectors/,
      fetched: false,
      before: () => { WebAssembly.validate = () => false; } },
    { name: "damaged program", url: brokenSiteUrl, reason: /cannot start: .*(wasm|WebAssembly)/i,
      fetched: true, before: () => {} },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const { page, lines, requested } = await openPage(
        { script: "/state-after-start.script", ads: "none" }, null, false, c.url, c.before);
      assert.equal(await exitStatus(page, 30), 1, lines.join("\n"));
      assert.equal(await shows(page), "Heartfill cannot start in this browser.");
      assert.ok(lines.some((l) => c.reason.test(l)), lines.join("\n"));
      assert.equal(requested.includes("/heartfill.js"), c.fetched, requested.join(" "));
      await page.browserContext().close();
    });
  }
});

test("a script from another origin is refused with status 2 and nothing runs", async () => {
  const { page, lines, requested } = await openPage({ script: promoUrl + "demo.script" });
  assert.equal(await exitStatus(page, 10), 2);
  assert.ok(lines.some((l) => l.includes("must come from this page's origin")), lines.join("\n"));
  assert.equal(requested.includes("/heartfill.js"), false, requested.join(" "));
  await page.browserContext().close();
});

// Where a layout point shows on the page, in CSS pixels: the first fit's visible bounds fill the
// largest rectangle of their shape centred in the viewport (all of it in the shape the app
// started in; after a turn the fit is kept, letterboxed).
function pagePoint(bounds, viewport, [x, y]) {
  const w = bounds.bRightX - bounds.bLeftX, h = bounds.bDownY - bounds.bUpY;
  const scale = Math.min(viewport.width / w, viewport.height / h);
  return { x: (viewport.width - w * scale) / 2 + (x - bounds.bLeftX) * scale,
           y: (viewport.height - h * scale) / 2 + (y - bounds.bUpY) * scale };
}

// The page as shown, in device pixels: for each of the given column ranges [from, to) the
// number of distinct colours in it.
async function columnColours(page, ranges) {
  const png = await page.screenshot({ type: "png" });
  return page.evaluate(async (bytes, ranges) => {
    const bitmap = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: "image/png" }));
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = c.getContext("2d");
    g.drawImage(bitmap, 0, 0);
    return ranges.map(([from, to]) => {
      const d = g.getImageData(from, 0, to - from, bitmap.height).data;
      const seen = new Set();
      for (let i = 0; i < d.length; i += 4) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
      return seen.size;
    });
  }, [...png], ranges);
}

test("a name typed by touch, in portrait, after a turn to landscape and back", async () => {
  const { page, lines } = await openPage({ ads: "none" }, null, true);
  await page.waitForFunction(() => window.heartfillMarks && window.heartfillMarks.main,
                             { timeout: 60000, polling: 100 });
  const bounds = (await page.evaluate(() => window.heartfillState())).bounds;
  // Turns the page to a viewport of w x h CSS pixels and waits until the canvas has followed.
  const turn = async (width, height) => {
    await page.setViewport({ width, height, deviceScaleFactor: display.ratio, hasTouch: true });
    await page.waitForFunction((w, h) => {
      const c = document.getElementById("canvas"), r = c.getBoundingClientRect();
      return c.width === w * 2 && c.height === h * 2 && r.width === w && r.height === h;
    }, { timeout: 10000, polling: 50 }, width, height);
    // A frame or two drawn at the new size.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    return { width, height };
  };
  // Touches on the keys of `text` through the browser's touch events, each a frame apart.
  const type = async (viewport, text) => {
    const keys = await page.evaluate((t) => window.heartfillKeys(t), text);
    assert.ok(keys.points, JSON.stringify(keys));
    for (const key of keys.points) {
      const at = pagePoint(bounds, viewport, key);
      await page.touchscreen.tap(at.x, at.y);
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(r)));
    }
  };
  const his = () => page.evaluate(() => window.heartfillState().his);
  // The app's picture reaches the viewport's right edge, in device pixels.
  const filled = async () => {
    const right = display.width * display.ratio;
    const [edge] = await columnColours(page, [[right - 8, right]]);
    assert.ok(edge > 1, `${edge} colours at the right edge`);
  };
  let viewport = await turn(display.width, display.height);
  await filled();
  // The his-name field (at 400, 190 in layout units) opens the keyboard.
  let at = pagePoint(bounds, viewport, [400, 190]);
  await page.touchscreen.tap(at.x, at.y);
  await page.waitForFunction(() => window.heartfillState().keyboard, { timeout: 5000 });
  await type(viewport, "ROM");
  assert.equal(await his(), "ROM", lines.join("\n"));

  // Landscape: the canvas fills the viewport, the fit is kept, letterboxed in the middle.
  viewport = await turn(display.height, display.width);
  assert.deepEqual((await page.evaluate(() => window.heartfillState())).bounds, bounds);
  const shown = display.width * (bounds.bRightX - bounds.bLeftX) / (bounds.bDownY - bounds.bUpY);
  const left = Math.ceil((viewport.width - shown) / 2 * display.ratio);
  const right = Math.floor((viewport.width + shown) / 2 * display.ratio);
  const [barLeft, app, barRight] = await columnColours(
    page, [[0, left - 2], [left + 2, right - 2], [right + 2, viewport.width * display.ratio]]);
  assert.deepEqual([barLeft, barRight], [1, 1]);
  assert.ok(app > 100, `${app} colours where the app shows`);
  await type(viewport, "E");
  assert.equal(await his(), "ROME");

  // Back to portrait: the app fills the page again.
  viewport = await turn(display.width, display.height);
  await filled();
  await type(viewport, "O");
  assert.equal(await his(), "ROMEO");
  await page.browserContext().close();
});
