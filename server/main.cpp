// anvil-server: the game's backend service on loopback, and its operator's command line.
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <chrono>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/Clock.h"
#include "platform/DateTimeText.h"
#include "platform/Log.h"
#include "server/Admin.h"
#include "server/GameSite.h"
#include "server/Metrics.h"
#include "server/console/Console.h"
#include "server/Cors.h"
#include "server/HttpServer.h"
#include "server/IdentityRole.h"
#include "server/ServerSettings.h"
#include "server/Service.h"
#include "server/ServerLog.h"
#include "server/StorageAddress.h"

namespace {

using namespace anvil;

// Returns 2, so a script can tell a wrong command line from a server that failed to start or run,
// which gives 1.
int Usage(const std::string& error) {
  std::cerr << "anvil-server: " << error << "\n"
            << "usage: anvil-server serve --db FILE|postgresql://...|'host=... dbname=...' --settings FILE [--host 127.0.0.1] [--port 0] [--now ISO-8601]"
               " [--still-clock] [--pictures DIR] [--verbose] [--log FILE] [--dev]\n"
               "             [--admin-port 0 [--admin-host 127.0.0.1] [--admin-secure-cookie]]   (the operators' console)\n"
            << "       anvil-server admin --db FILE COMMAND   (see anvil-server admin help)\n"
            << "       anvil-server identity --db FILE --signing-key FILE --audience CHANNEL_ID [--port 0] [--cors-origins 'ORIGIN ...'] [--dev] ...\n";
  return 2;
}

struct ServeOptions {
  std::string db;
  std::string settings;
  std::string host = "127.0.0.1";
  // The start line reports the port that Bind returned, which may differ from the one asked for
  // here.
  int port = 0;
  std::optional<DateTime> now;
  bool stillClock = false;
  bool verbose = false;
  std::string pictures;
  std::string log;  // empty: standard error
  bool dev = false;  // development keys are taken
  std::string adminHost = "127.0.0.1";
  // Optional because 0 is a port that may be asked for, so it cannot also mean "no console".
  std::optional<int> adminPort;  // the console's listener; none: no console
  bool adminSecureCookie = false;
};

std::int64_t RealSeconds() { return SystemClock().UtcNow().Seconds(); }

// Builds the server from the inside out: settings, storage, clock, log, service, then the
// listeners. Objects made later hold references to earlier ones, so the order of the locals
// matters: they are destroyed in reverse. A failure on the way prints one message and returns 1;
// after that the call blocks in Listen until a stop, and returns 0 unless the listener failed or
// the storage was damaged.
int Serve(const ServeOptions& options) {
  std::string error;
  auto settings = server::LoadServerSettings(options.settings, &error);
  if (!settings) {
    std::cerr << "anvil-server: " << error << "\n";
    return 1;
  }
  // Checked before the storage is opened, so a refused configuration leaves the database
  // untouched.
  if (auto refusal = server::DevelopmentKeyRefusal(*settings); refusal && !options.dev) {
    std::cerr << "anvil-server: " << *refusal << "\n";
    return 1;
  }
  std::unique_ptr<server::Storage> storage;
  try {
    storage = server::OpenStorage(options.db, settings->databaseConnections, settings->databasePassword);
  } catch (const std::exception& e) {
    std::cerr << "anvil-server: " << server::ServerLog::OneLine(e.what()) << "\n";
    return 1;
  }
  // A test clock starts at --now and runs with real time, or stands at --now with --still-clock.
  const std::int64_t offset = options.now ? options.now->Seconds() - RealSeconds() : 0;
  const std::int64_t still = options.now ? options.now->Seconds() : 0;
  // If --now is 1000 when the real time is 900, the offset is 100, and 50 seconds later this clock
  // reads 1050. With --still-clock it would still read 1000. Without --now the offset is 0 and
  // this is real time.
  server::Service::Clock clock = [offset] { return RealSeconds() + offset; };
  if (options.stillClock) clock = [still] { return still; };
  // From here every event is one time-stamped line, to standard error or the --log file.
  server::ServerLog log(options.log, clock);
  // Until the log is open, failures go straight to standard error; from the next step on, Log's
  // messages go through it.
  if (!log.Open(&error)) {
    std::cerr << "anvil-server: " << error << "\n";
    return 1;
  }
  // The sink holds a reference to the local `log`, which is why it is taken out again before the
  // normal return.
  Log::SetSink([&log](LogLevel level, std::string_view message) { log.Write(level, message); });
  server::Service service(*storage, *settings, std::move(clock));

  // SIGTERM and SIGINT are taken by one thread, so the server stops cleanly between requests; SIGHUP
  // opens the --log file again (after a rotation) and never ends the server.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGHUP);
  // Blocked before the threads below are started, because a new thread inherits the mask of its
  // creator. Were a thread to leave these signals unblocked, one could be delivered there with its
  // default action and end the process, instead of waiting for sigtimedwait.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Writing to a connection the client has closed then returns an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  server::Metrics metrics([&service] { return service.Now(); });
  server::HttpSite site = server::WithCors(server::GameSite(service, options.pictures),
                                           {settings->corsOrigins, server::GameRequestHeaders()});
  // The layers nest: measuring on the outside, then CORS, then the game's own site, so what CORS
  // adds or answers lies within what is measured.
  server::HttpServer http(server::MeasuredSite(std::move(site), metrics), settings->http, options.verbose);
  // The metrics are an argument of the HTTP server's site, so they exist first and get the
  // connection count through this callback afterwards.
  metrics.CountConnectionsWith([&http] { return static_cast<std::int64_t>(http.OpenConnections()); });
  const int port = http.Bind(options.host, options.port);
  if (port < 0) {
    std::cerr << "anvil-server: cannot listen on " << options.host << ":" << options.port << "\n";
    return 1;
  }
  nlohmann::json started{{"listening", true}, {"host", options.host}, {"port", port}, {"storage", storage->Describe()}};
  // The operators' console, on a listener of its own.
  std::unique_ptr<server::console::Console> console;
  std::unique_ptr<server::HttpServer> admin;
  // Without --admin-port both pointers stay null, and the later steps test `admin` to skip the
  // console.
  if (options.adminPort) {
    try {
      console = std::make_unique<server::console::Console>(*storage, metrics, [&service] { return service.Now(); },
                                                           server::console::ConsoleOptions{options.pictures, options.adminSecureCookie});
    } catch (const std::exception& e) {
      std::cerr << "anvil-server: " << e.what() << "\n";
      return 1;
    }
    server::HttpLimits adminLimits;
    adminLimits.workers = 4;  // a sign-in's hash takes 64 MiB: four at a time at most
    // The largest picture plus 64 KiB for whatever else the request body carries.
    adminLimits.maxBody = server::kMaxPicture + 64 * 1024;
    admin = std::make_unique<server::HttpServer>(console->Site(), adminLimits, options.verbose);
    const int adminPort = admin->Bind(options.adminHost, *options.adminPort);
    if (adminPort < 0) {
      std::cerr << "anvil-server: cannot listen on " << options.adminHost << ":" << *options.adminPort << "\n";
      return 1;
    }
    // These two keys appear in the start line just when the console has a listener.
    started["admin_host"] = options.adminHost;
    started["admin_port"] = adminPort;
  }
  std::thread adminListener;
  // Listen blocks, and this thread is needed for the game's listener, so the console gets a thread
  // of its own.
  if (admin) adminListener = std::thread([&admin] { admin->Listen(); });
  // Printed after both Bind calls succeeded, and flushed by endl, so a program that started the
  // server can read the real ports from this one line of JSON.
  std::cout << started.dump() << std::endl;

  std::atomic<bool> done{false};
  // A plain bool is enough: the watcher writes it, and this thread reads it after the join.
  bool damaged = false;
  std::thread watcher([&] {
    // The wait ends after 200 ms even without a signal, so the loop also notices `done` and a
    // service that is stopping.
    const timespec tick{0, 200'000'000};
    while (!done.load()) {
      // Gives the signal's number, or -1 when the tick runs out; a -1 matches no signal and falls
      // through to the Stopping check.
      const int got = sigtimedwait(&signals, nullptr, &tick);
      if (got == SIGTERM || got == SIGINT) break;
      if (got == SIGHUP) log.Reopen();
      if (service.Stopping()) {
        damaged = true;
        break;
      }
    }
    // A stop asked before the listener has started is lost, so it is asked again until the listener ends.
    while (!done.load()) {
      http.Stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  const bool served = http.Listen();
  // Must come before the join: both loops of the watcher run until they see it, also when Listen
  // failed at once and no signal ever came.
  done.store(true);
  watcher.join();
  if (admin) {
    admin->Stop();
    // A std::thread destroyed while still joinable terminates the program, so the console's thread
    // is joined before its handle goes out of scope.
    adminListener.join();
  }
  // Logged while the sink is still in place, so the line reaches the --log file.
  if (damaged) Log::Error("the storage is damaged; stopped");
  Log::SetSink({});
  // Damage gives 1 even when the listener itself ended normally.
  if (damaged) return 1;
  return served ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  anvil::Log::SetThreshold(anvil::LogLevel::Warning);
  if (argc < 2) return Usage("a command is needed: serve, admin or identity");
  const std::string command = argv[1];
  if (command == "serve") {
    ServeOptions options;
    for (int i = 2; i < argc; ++i) {
      const std::string arg = argv[i];
      // Takes the next argument and moves `i` past it. At the end of the line it gives null, the
      // option's condition fails, and the chain ends in the "unknown or incomplete" message.
      auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
      const char* v = nullptr;
      if (arg == "--db" && (v = value())) {
        options.db = v;
      } else if (arg == "--settings" && (v = value())) {
        options.settings = v;
      } else if (arg == "--host" && (v = value())) {
        options.host = v;
      } else if (arg == "--port" && (v = value())) {
        try {
          std::size_t used = 0;
          options.port = std::stoi(v, &used);
          // stoi stops at the first character that is no digit: for "80x" it gives 80 with `used`
          // 2, while the text has 3 characters. The throw joins stoi's own errors in the one catch
          // below.
          if (used != std::strlen(v) || options.port < 0 || options.port > 65535) throw std::out_of_range("port");
        } catch (const std::exception&) {
          return Usage(std::string("--port takes 0..65535, not \"") + v + "\"");
        }
      } else if (arg == "--now" && (v = value())) {
        options.now = anvil::ParseIso8601(v);
        if (!options.now) return Usage(std::string("--now takes an ISO-8601 date-time, not \"") + v + "\"");
      } else if (arg == "--still-clock") {
        options.stillClock = true;
      } else if (arg == "--pictures" && (v = value())) {
        options.pictures = v;
      } else if (arg == "--log" && (v = value())) {
        options.log = v;
      } else if (arg == "--dev") {
        options.dev = true;
      } else if (arg == "--admin-host" && (v = value())) {
        options.adminHost = v;
      } else if (arg == "--admin-port" && (v = value())) {
        try {
          std::size_t used = 0;
          // Assigning makes the option present, so "--admin-port 0" also turns the console on.
          options.adminPort = std::stoi(v, &used);
          if (used != std::strlen(v) || *options.adminPort < 0 || *options.adminPort > 65535) throw std::out_of_range("port");
        } catch (const std::exception&) {
          return Usage(std::string("--admin-port takes 0..65535, not \"") + v + "\"");
        }
      } else if (arg == "--admin-secure-cookie") {
        options.adminSecureCookie = true;
      } else if (arg == "--verbose") {
        options.verbose = true;
        anvil::Log::SetThreshold(anvil::LogLevel::Info);
      } else {
        return Usage("unknown or incomplete option \"" + arg + "\"");
      }
    }
    // Checked after the loop, so the options may come in any order; a repeated one keeps its last
    // value.
    if (options.db.empty()) return Usage("serve needs --db FILE");
    if (options.settings.empty()) return Usage("serve needs --settings FILE");
    if (options.stillClock && !options.now) return Usage("--still-clock needs --now T");
    return Serve(options);
  }
  if (command == "admin") {
    // With no further arguments both pointers are equal and the list is empty. The time is read
    // once, for the whole command.
    return anvil::server::RunAdmin(std::vector<std::string>(argv + 2, argv + argc), RealSeconds(), std::cout, std::cerr);
  }
  if (command == "identity") {
    // RealSeconds is passed as a function here, not called, so the role can read the time while it
    // runs.
    return anvil::server::RunIdentity(std::vector<std::string>(argv + 2, argv + argc), RealSeconds, std::cout, std::cerr);
  }
  return Usage("unknown command \"" + command + "\"");
}
