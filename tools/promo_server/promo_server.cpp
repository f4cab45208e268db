// heartfill-promo: a promotion server for the house advert, on loopback only.
//
//   heartfill-promo --root DIR [--port N]
//
// Serves GET /app_promo/_house_[ai]ZOP<n>.png and POST /app_promo/_house_[ai]ZOP<n>.php, n from
// 0 to 11 in decimal without leading zeros, from the files of those names in DIR; every other
// request gets 404. Names are matched whole against that pattern, so no request can reach any
// other file. The first line on standard output is the base address the app appends the file
// names to (with --port 0 the port is the one the system picked); a line per request goes to
// standard error. A real deployment serves the same files from any web server.
//
// The files are public, so every reply allows any origin to read it (CORS): the browser build's
// page, served from another origin, reads the pictures and posts for the ids. A preflight
// (OPTIONS) of GET or POST is answered the same way; no credentials are allowed.
#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char* host = "127.0.0.1";
constexpr int default_port = 8765;
constexpr std::string_view prefix = "/app_promo/";
constexpr int slot_count = 12;

// Whether `name` is "_house_" + system letter + "ZOP" + slot + "." + extension.
bool is_slot_file(std::string_view name, std::string_view extension) {
  constexpr std::string_view head = "_house_";
  if (name.substr(0, head.size()) != head) return false;
  name.remove_prefix(head.size());
  if (name.empty() || (name[0] != 'a' && name[0] != 'i')) return false;
  name.remove_prefix(1);
  if (name.substr(0, 3) != "ZOP") return false;
  name.remove_prefix(3);
  const std::string tail = "." + std::string(extension);
  if (name.size() <= tail.size() || name.substr(name.size() - tail.size()) != tail) return false;
  const std::string_view digits = name.substr(0, name.size() - tail.size());
  if (digits.size() > 2) return false;
  int slot = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    slot = slot * 10 + (c - '0');
  }
  if (digits.size() == 2 && digits[0] == '0') return false;  // no leading zeros
  return slot < slot_count;
}

// The slot file a request path names, or nothing.
std::optional<std::string> slot_file(const std::string& path, std::string_view extension) {
  if (path.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  std::string name = path.substr(prefix.size());
  if (!is_slot_file(name, extension)) return std::nullopt;
  return name;
}

std::optional<std::string> read_whole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int usage(const std::string& why) {
  std::cerr << "heartfill-promo: " << why << "\nusage: heartfill-promo --root DIR [--port N]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path root;
  int port = default_port;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return usage(a + " needs a value");
    const std::string v = argv[++i];
    if (a == "--root") {
      root = v;
    } else if (a == "--port") {
      std::size_t used = 0;
      try {
        port = std::stoi(v, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used != v.size() || port < 0 || port > 65535) return usage("bad port '" + v + "'");
    } else {
      return usage("unknown option " + a);
    }
  }
  if (root.empty()) return usage("--root is required");
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) return usage(root.string() + " is no folder");

  httplib::Server server;
  // One handler per method sees every path; anything that is not a slot file is not found.
  auto serve = [root](std::string_view extension, const char* type, const char* method) {
    return [root, extension, type, method](const httplib::Request& req, httplib::Response& res) {
      res.status = 404;
      if (req.method != method) return;
      const auto name = slot_file(req.path, extension);
      if (!name) return;
      const auto body = read_whole(root / *name);
      if (!body) return;
      res.status = 200;
      res.set_content(*body, type);
    };
  };
  server.set_default_headers({{"Access-Control-Allow-Origin", "*"}});
  // A reply goes out as its head and then its body. Held back until the head is acknowledged,
  // a short body waits for the client's delayed acknowledgement (some 40 ms on a kept
  // connection) where it need not wait at all.
  server.set_tcp_nodelay(true);
  server.Get(".*", serve("png", "image/png", "GET"));
  server.Post(".*", serve("php", "text/plain", "POST"));
  server.Options(".*", [](const httplib::Request&, httplib::Response& res) {
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "GET, POST");
    res.set_header("Access-Control-Allow-Headers", "Content-Type");
    res.set_header("Access-Control-Max-Age", "600");
  });
  server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    std::cerr << "heartfill-promo: " << req.method << " " << req.path << " " << res.status << "\n";
  });

  if (port == 0) {
    port = server.bind_to_any_port(host);
  } else if (!server.bind_to_port(host, port)) {
    port = -1;
  }
  if (port < 0) {
    std::cerr << "heartfill-promo: cannot listen on " << host << "\n";
    return 1;
  }
  // The address comes first and at once: the caller waits for it before starting the app.
  std::cout << "http://" << host << ":" << port << prefix << std::endl;
  return server.listen_after_bind() ? 0 : 1;
}
