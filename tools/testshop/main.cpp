// testshop --port N --seed FILE [--cert FILE --key FILE]
// Serves the test shop until it is killed; prints its base addresses first.
#include "testshop/testshop.h"

#include <csignal>
#include <iostream>
#include <string>
#include <thread>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) { stopRequested = 1; }

int Usage() {
  std::cerr << "Aufruf: testshop [--port N] [--seed DATEI] [--cert DATEI --key DATEI]\n"
               "                [--consumer-key K --consumer-secret S] [--wp-user U --app-password P]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  testshop::Options options;
  std::string seed;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (argument == "--port") {
      try {
        options.port = std::stoi(value);
      } catch (const std::exception&) {
        return Usage();
      }
    } else if (argument == "--seed") {
      seed = value;
    } else if (argument == "--cert") {
      options.certificateFile = value;
    } else if (argument == "--key") {
      options.keyFile = value;
    } else if (argument == "--consumer-key") {
      options.consumerKey = value;
    } else if (argument == "--consumer-secret") {
      options.consumerSecret = value;
    } else if (argument == "--wp-user") {
      options.wpUser = value;
    } else if (argument == "--app-password") {
      options.applicationPassword = value;
    } else {
      return Usage();
    }
  }
  try {
    testshop::TestShop shop(options);
    if (!seed.empty()) shop.SeedFromFile(seed);
    shop.Start();
    std::cout << "port " << shop.Port() << "\n"
              << "wc " << shop.WcBase() << "\n"
              << "wp " << shop.WpBase() << "\n"
              << "consumer-key " << options.consumerKey << "\n"
              << "consumer-secret " << options.consumerSecret << "\n"
              << "wp-user " << options.wpUser << "\n"
              << "app-password " << options.applicationPassword << std::endl;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    shop.Stop();
  } catch (const std::exception& error) {
    std::cerr << "testshop: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
