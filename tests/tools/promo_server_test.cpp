// heartfill-promo as a separate process: it prints its loopback address first, serves the
// slots' pictures to GET and their ids to POST, and nothing else, whatever the path tries.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../support/processes.hpp"

namespace {

namespace fs = std::filesystem;

// Creates the missing parent folders first, since an output stream makes none itself. The stream
// is a temporary that closes at the end of the statement, so the file is complete on return;
// binary mode keeps the bytes equal to what the replies are compared with.
void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

using heartfill::testing::PromoServer;

// Each test gets a fresh fixture, and with it a folder and a server process of its own, so no test
// depends on what another left running.
class PromoServerTest : public ::testing::Test {
 protected:
  // The process id and a random number keep the folders of concurrent runs and successive tests
  // apart. The root must exist before the server starts, because the program exits when --root is
  // no folder.
  PromoServerTest()
      : dir(fs::temp_directory_path() / ("heartfill-promo-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(std::random_device{}()))) {
    write_file(dir / "root" / "_house_aZOP0.png", "picture 0");
    write_file(dir / "root" / "_house_aZOP11.png", "picture 11");
    write_file(dir / "root" / "_house_iZOP3.png", "ios picture 3");
    write_file(dir / "root" / "_house_aZOP0.php", "com.example.zero");
    write_file(dir / "root" / "_house_iZOP10.php", "id1000000010");
    // Files the server must never hand out.
    write_file(dir / "root" / "_house_aZOP12.png", "slot 12 does not exist");
    // 01 would parse to slot 1, which is in range, so only the leading-zero rule turns it away.
    // The file exists, so a 404 for it proves the name was rejected rather than not found.
    write_file(dir / "root" / "_house_aZOP01.png", "no leading zeros");
    write_file(dir / "root" / "notes.txt", "not a slot");
    // One level above the served root, where a single ".." would lead.
    write_file(dir / "secret.png", "outside the root");
    // Returns once the server has printed its address, so the tests can connect without waiting or
    // retrying.
    server = std::make_unique<PromoServer>(dir / "root");
  }
  ~PromoServerTest() override {
    // Stops the process and waits for it before its folder is removed.
    server.reset();
    std::error_code ec;
    // The error_code overload reports a failure without throwing, which a destructor must not do.
    fs::remove_all(dir, ec);
  }
  fs::path dir;
  std::unique_ptr<PromoServer> server;
};

TEST_F(PromoServerTest, PrintsItsLoopbackBaseAddressFirst) {
  const std::string line = server->base();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(line.rfind("http://127.0.0.1:", 0), 0u) << line;
  // 11 is the length of "/app_promo/". The closing slash matters because file names are appended
  // directly to this address.
  EXPECT_EQ(line.substr(line.size() - 11), "/app_promo/") << line;
  EXPECT_GT(server->port(), 0) << line;
}

TEST_F(PromoServerTest, ServesPicturesToGetAndIdsToPost) {
  httplib::Client client("127.0.0.1", server->port());
  struct Case {
    std::string method, path, body;
  };
  // Slots 0 and 11 are the two ends of the valid range.
  const std::vector<Case> served = {
      {"GET", "/app_promo/_house_aZOP0.png", "picture 0"},
      {"GET", "/app_promo/_house_aZOP11.png", "picture 11"},
      {"GET", "/app_promo/_house_iZOP3.png", "ios picture 3"},
      {"POST", "/app_promo/_house_aZOP0.php", "com.example.zero"},
      {"POST", "/app_promo/_house_iZOP10.php", "id1000000010"},
  };
  for (const Case& c : served) {
    auto res = c.method == "GET" ? client.Get(c.path.c_str()) : client.Post(c.path.c_str());
    // A result is empty when no reply arrived, so the test must stop here before dereferencing it.
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, 200) << c.path;
    EXPECT_EQ(res->body, c.body) << c.path;
  }
}

// A page of another origin may read every reply, found or not, and its preflight of a GET or a
// POST is answered.
TEST_F(PromoServerTest, AnyOriginMayReadTheReplies) {
  httplib::Client client("127.0.0.1", server->port());
  // Another port makes another origin; nothing has to listen there, as it is only a header value.
  const httplib::Headers from_page = {{"Origin", "http://127.0.0.1:9"}};
  struct Case {
    std::string method, path;
    int status;
  };
  const std::vector<Case> cases = {
      {"GET", "/app_promo/_house_aZOP0.png", 200},
      {"POST", "/app_promo/_house_aZOP0.php", 200},
      {"GET", "/app_promo/_house_aZOP5.png", 404},
      {"OPTIONS", "/app_promo/_house_aZOP0.php", 204},
  };
  for (const Case& c : cases) {
    httplib::Result res = c.method == "GET"    ? client.Get(c.path.c_str(), from_page)
                          : c.method == "POST" ? client.Post(c.path.c_str(), from_page, "", "")
                                               : client.Options(c.path.c_str(), from_page);
    ASSERT_TRUE(res) << c.method << " " << c.path;
    EXPECT_EQ(res->status, c.status) << c.method << " " << c.path;
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "*")
        << c.method << " " << c.path;
    EXPECT_FALSE(res->has_header("Access-Control-Allow-Credentials")) << c.path;
    if (c.method == "OPTIONS") {
      EXPECT_EQ(res->get_header_value("Access-Control-Allow-Methods"), "GET, POST");
    }
  }
}

TEST_F(PromoServerTest, AnswersEverythingElseWithNotFound) {
  httplib::Client client("127.0.0.1", server->port());
  struct Case {
    std::string method, path;
  };
  // Slot 12 has a file too, but 12 is not below the slot count of 12. HEAD is routed to the GET
  // handler, which compares the method itself.
  const std::vector<Case> refused = {
      {"POST", "/app_promo/_house_aZOP0.png"},  // pictures are fetched, not posted
      {"GET", "/app_promo/_house_aZOP0.php"},   // ids are posted
      {"HEAD", "/app_promo/_house_aZOP0.png"},
      {"GET", "/app_promo/_house_aZOP12.png"},
      {"GET", "/app_promo/_house_aZOP01.png"},
      {"GET", "/app_promo/_house_xZOP0.png"},
      {"GET", "/app_promo/_house_aZOP5.png"},  // a slot without a file
      {"GET", "/app_promo/notes.txt"},
      {"GET", "/app_promo/"},
      {"GET", "/_house_aZOP0.png"},
      {"GET", "/other/_house_aZOP0.png"},
      {"GET", "/app_promo/../secret.png"},
      {"GET", "/app_promo/%2e%2e/secret.png"},
      {"GET", "/app_promo/_house_aZOP0.png/../../secret.png"},
      {"GET", "/app_promo//_house_aZOP0.png"},
      {"GET", "/app_promo/_house_aZOP0.png%00"},
  };
  for (const Case& c : refused) {
    httplib::Result res = c.method == "GET"    ? client.Get(c.path.c_str())
                          : c.method == "HEAD" ? client.Head(c.path.c_str())
                                               : client.Post(c.path.c_str());
    ASSERT_TRUE(res) << c.method << " " << c.path;
    EXPECT_EQ(res->status, 404) << c.method << " " << c.path;
    // Must match the text the fixture puts in secret.png, or this check passes without testing
    // anything.
    EXPECT_EQ(res->body.find("outside the root"), std::string::npos) << c.path;
  }
}

}  // namespace
