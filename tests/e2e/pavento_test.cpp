// The real pavento binary against a download server of the test on
// 127.0.0.1. The "installers" are small shell scripts that leave a marker.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/local_server.h"
#include "support/process.h"

namespace {

using testing::HasSubstr;
using testing::Not;

constexpr const char* kPath2007 = "/dnldat/MSA/2007/AccessRuntime.exe";
constexpr const char* kPath2010 = "/dnldat/MSA/2010/AccessRuntime.exe";
constexpr const char* kPath2013 = "/dnldat/MSA/2013/AccessRuntime_x86_de-de.exe";
constexpr const char* kPath2016 = "/dnldat/MSA/2016/accessruntime_4288-1001_x86_de-de.exe";
constexpr const char* kPress = "herunterladen und installieren\n";

struct Arrival {
  std::string path;
  std::string accept;
  std::string userAgent;
  bool acceptEncoding = false;
};

// The names in a folder; empty when it does not exist.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

class PaventoTest : public testing::Test {
 protected:
  // A stalled answer lets go, then the server stops.
  ~PaventoTest() override { stopping_ = true; }

  void Serve(const std::string& path, httplib::Server::Handler handler) {
    download_.server.Get(path, [this, handler](const httplib::Request& request, httplib::Response& response) {
      {
        std::lock_guard lock(mutex_);
        arrivals_.push_back({request.path, request.get_header_value("Accept"), request.get_header_value("User-Agent"),
                             request.has_header("Accept-Encoding")});
      }
      handler(request, response);
    });
  }
  void ServeBytes(const std::string& path, std::string bytes) {
    Serve(path, [bytes](const httplib::Request&, httplib::Response& response) {
      response.set_content(bytes, "application/octet-stream");
    });
  }
  // 100 KB of a long file, then nothing until the test ends.
  void ServeAndStall(const std::string& path) {
    Serve(path, [this](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(50 << 20, "application/octet-stream",
                                    [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      if (offset == 0) {
                                        const std::string first(100 * 1024, '#');
                                        return sink.write(first.data(), first.size());
                                      }
                                      while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                      return false;
                                    });
    });
  }
  void Start() { download_.Start(); }

  std::vector<Arrival> Arrivals() {
    std::lock_guard lock(mutex_);
    return arrivals_;
  }
  std::vector<std::string> ArrivedPaths() {
    std::vector<std::string> paths;
    for (const auto& arrival : Arrivals()) paths.push_back(arrival.path);
    return paths;
  }

  testsupport::ProgramRun Pavento(std::vector<std::string> arguments, std::string input) {
    testsupport::ProgramRun run;
    run.program = testsupport::BinaryPath("pavento");
    run.arguments = std::move(arguments);
    run.environment = {{"PAVENTO_DOWNLOAD_HOST", download_.HostAndPort()}};
    run.standardInput = std::move(input);
    return run;
  }

  // Closes its output first, so that only Pavento's waiting keeps the test
  // from seeing the program end before the marker is there.
  std::string Installer(const std::string& marker) const {
    return "#!/bin/sh\nexec >/dev/null 2>&1\nsleep 0.3\nprintf '%s' \"$0\" > '" + marker + "'\nexit 3\n";
  }

  testsupport::TempFolder temp_;

 private:
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<Arrival> arrivals_;
  testsupport::LocalServer download_;
};

TEST_F(PaventoTest, SavesThe2013InstallerUnderTheOneNameStartsItAndWaits) {
  const std::string marker = temp_.File("installer-lief");
  const std::string installer = Installer(marker);
  ServeBytes(kPath2013, installer);
  ServeBytes(kPath2007, "falsche Version");
  Start();
  std::filesystem::create_directory(temp_.File("Ziel"));

  for (const std::string& folder : {temp_.File("Ziel"), temp_.File("Ziel") + "/"}) {
    SCOPED_TRACE(folder);
    std::filesystem::remove(marker);
    const auto result = testsupport::Run(Pavento({folder}, std::string("2013\n") + kPress));
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    const std::string target = temp_.File("Ziel") + "/ACCESSRuntime.exe";
    EXPECT_EQ(testsupport::ReadAll(target), installer);
    // Written by the installer just before it ended, and Pavento ended after.
    EXPECT_EQ(testsupport::ReadAll(marker), target);
    EXPECT_THAT(result.standardError, HasSubstr(folder + "\n"));
    EXPECT_THAT(result.standardError,
                testing::ContainsRegex("\\(x\\) Access 2013(.|\n)*Update geladen\n"
                                       "Signatur nicht geprüft \\(unter Linux gibt es keinen "
                                       "Windows-Zertifikatspeicher\\); nur das Windows-Programm prüft sie.\n"
                                       "Update gespeichert\n"));
  }
  const auto arrivals = Arrivals();
  ASSERT_EQ(arrivals.size(), 2u);
  for (const auto& arrival : arrivals) {
    EXPECT_EQ(arrival.path, kPath2013);
    EXPECT_EQ(arrival.accept, "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    EXPECT_EQ(arrival.userAgent, "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_FALSE(arrival.acceptEncoding);
  }
}

TEST_F(PaventoTest, WithoutArgumentSavesIntoTheDocumentsFolder) {
  const std::string marker = temp_.File("installer-lief");
  ServeBytes(kPath2007, Installer(marker));
  Start();
  const struct {
    std::vector<std::pair<std::string, std::string>> environment;
    std::string folder;
  } cases[] = {
      {{{"XDG_DOCUMENTS_DIR", ""}, {"HOME", temp_.path()}}, temp_.File("Documents")},
      {{{"XDG_DOCUMENTS_DIR", temp_.File("Dokumente")}}, temp_.File("Dokumente")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    std::filesystem::create_directory(c.folder);
    auto run = Pavento({}, kPress);
    run.environment.insert(run.environment.end(), c.environment.begin(), c.environment.end());
    const auto result = testsupport::Run(run);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_THAT(result.standardError, HasSubstr("\n" + c.folder + "\n"));
    EXPECT_EQ(testsupport::ReadAll(marker), c.folder + "/ACCESSRuntime.exe");
    std::filesystem::remove(marker);
  }
}

TEST_F(PaventoTest, AFailedDownloadLeavesNothingButTheWindowReadingOn) {
  const std::string marker = temp_.File("installer-lief");
  const std::string installer = Installer(marker);
  Serve(kPath2010, [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/anderswo", 302); });
  Serve(kPath2016, [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
  Serve(kPath2013, [](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(100000, "application/octet-stream",
                                  [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                    sink.write("#!/bin/sh\n", 10);
                                    return false;  // the connection closes mid-transfer
                                  });
  });
  ServeBytes(kPath2007, installer);
  ServeBytes("/anderswo", installer);
  Start();

  const struct {
    const char* version;
    const char* path;
    std::string folder;
    const char* cause;
    const char* retryVersion;  // after the error the window takes a new choice and press
    const char* retryPath;
  } cases[] = {
      {"2010", kPath2010, temp_.File("a"), "HTTP 302 Found", "2016", kPath2016},
      {"2016", kPath2016, temp_.File("b"), "HTTP 404 Not Found", "2010", kPath2010},
      {"2013", kPath2013, temp_.File("c"), "Der Download ist fehlgeschlagen", "2016", kPath2016},
      {"2007", kPath2007, temp_.File("fehlt"), "kann nicht gespeichert werden", "2016", kPath2016},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause);
    const std::string target = c.folder + "/ACCESSRuntime.exe";
    if (std::string(c.version) != "2007") {
      std::filesystem::create_directory(c.folder);
      testsupport::WriteAll(target, installer);  // from an earlier run
    }
    const size_t before = Arrivals().size();
    const auto result = testsupport::Run(
        Pavento({c.folder}, std::string(c.version) + "\n" + kPress + c.retryVersion + "\n" + kPress));
    EXPECT_EQ(result.exitCode, 1) << result.standardError;
    // Neither the target nor a temporary file beside it.
    EXPECT_THAT(FilesIn(c.folder), testing::IsEmpty());
    EXPECT_FALSE(testsupport::ReadAll(marker).has_value());
    EXPECT_THAT(result.standardError, HasSubstr(c.cause));
    EXPECT_THAT(result.standardError, Not(HasSubstr("Update gespeichert")));
    EXPECT_THAT(result.standardError, testing::ContainsRegex(std::string("Fehler: (.|\n)*\\(x\\) Access ") +
                                                             c.retryVersion + "(.|\n)*Fehler: "));
    const auto paths = ArrivedPaths();
    EXPECT_EQ(std::vector<std::string>(paths.begin() + static_cast<long>(before), paths.end()),
              (std::vector<std::string>{c.path, c.retryPath}));
  }
}

TEST_F(PaventoTest, RefusesAFolderWithForbiddenCharactersBeforeDeletingAnything) {
  ServeBytes(kPath2007, "#!/bin/sh\n");
  Start();
  const std::string folder = temp_.File("Da|ten");
  std::filesystem::create_directory(folder);
  testsupport::WriteAll(folder + "/ACCESSRuntime.exe", "alt");
  const auto result = testsupport::Run(Pavento({folder}, kPress));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_THAT(result.standardError, HasSubstr("nicht erlaubt"));
  EXPECT_EQ(testsupport::ReadAll(folder + "/ACCESSRuntime.exe"), "alt");
  EXPECT_TRUE(Arrivals().empty());
}

TEST_F(PaventoTest, AbbrechenDuringADownloadSavesAndStartsNothing) {
  ServeAndStall(kPath2007);
  Start();
  // At once from the input, and by Ctrl+C once the first 100 KB are in.
  auto byButton = Pavento({temp_.path()}, std::string(kPress) + "abbrechen\n");
  auto byCtrlC = Pavento({temp_.path()}, kPress);
  byCtrlC.interruptWhenErrorShows = "Laden ... 100 KB";
  for (const auto* run : {&byButton, &byCtrlC}) {
    SCOPED_TRACE(run->standardInput);
    const auto result = testsupport::Run(*run);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    // 100 KB had reached the disk; neither they nor the target are left.
    EXPECT_THAT(FilesIn(temp_.path()), testing::IsEmpty());
    EXPECT_THAT(result.standardError, Not(HasSubstr("Update geladen")));
    EXPECT_THAT(result.standardError, Not(HasSubstr("Fehler")));
  }
}

TEST_F(PaventoTest, RefusesADownloadLargerThan4GiB) {
  std::atomic<std::size_t> sent{0};
  Serve(kPath2007, [&sent](const httplib::Request&, httplib::Response& response) {
    // 4 GiB and one byte declared; what is sent is all '#'.
    response.set_content_provider((std::size_t{4} << 30) + 1, "application/octet-stream",
                                  [&sent](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                    const std::string chunk(std::min<std::size_t>(length, 64 * 1024), '#');
                                    sent = offset + chunk.size();
                                    return sink.write(chunk.data(), chunk.size());
                                  });
  });
  Start();
  const auto result = testsupport::Run(Pavento({temp_.path()}, kPress));
  EXPECT_EQ(result.exitCode, 1) << result.standardError;
  EXPECT_THAT(result.standardError, HasSubstr("größer als 4 GiB"));
  EXPECT_THAT(FilesIn(temp_.path()), testing::IsEmpty());
  // Refused on the declared length, not after 4 GiB had come.
  EXPECT_LT(sent.load(), std::size_t{256} << 20);
}

TEST_F(PaventoTest, CountsTheKilobytesReceived) {
  std::string installer = "#!/bin/sh\nexit 0\n";
  installer.resize(1536000, '#');
  ServeBytes(kPath2007, installer);
  Start();
  const auto result = testsupport::Run(Pavento({temp_.path()}, kPress));
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_THAT(result.standardError, HasSubstr("\nLaden ... 1500 KB\nUpdate geladen\n"));
  EXPECT_EQ(testsupport::ReadAll(temp_.File("ACCESSRuntime.exe")), installer);
}

TEST_F(PaventoTest, AbbrechenWhileTheInstallerRunsEndsOnlyAfterIt) {
  const std::string marker = temp_.File("installer-lief");
  ServeBytes(kPath2007, Installer(marker));
  Start();
  auto run = Pavento({temp_.path()}, kPress);
  run.interruptWhenErrorShows = "Update gespeichert";
  const auto result = testsupport::Run(run);
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(testsupport::ReadAll(marker), temp_.File("ACCESSRuntime.exe"));
}

}  // namespace
