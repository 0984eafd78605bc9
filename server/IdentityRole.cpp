/*
 * Runs the sign-in service as a command: it reads the options, opens the accounts, serves HTTP
 * until a stop signal and turns the outcome into an exit status. The options and the key are
 * checked before the provider opens its database, and the port is bound last, so the JSON line on
 * `out` tells a caller that those steps have passed. Requests run on the server's workers and
 * share one provider. A watcher thread waits for the signals and stops the listener, and an atomic
 * flag tells it that the listener has ended.
 */
#include "server/IdentityRole.h"

#include <CLI/CLI.hpp>
#include <csignal>
#include <iostream>
#include <optional>
#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/DateTimeText.h"
#include "server/Cors.h"
#include "server/DevelopmentKeys.h"
#include "server/GameSite.h"
#include "server/HttpServer.h"
#include "server/IdentityProvider.h"

namespace anvil::server {
namespace {

// Password hashing takes 64 MiB of memory each: a few workers keep the provider's memory bounded.
constexpr int kWorkers = 4;
constexpr std::size_t kMaxBody = 4096;

}  // namespace

int RunIdentity(const std::vector<std::string>& args, const std::function<std::int64_t()>& realSeconds,
                std::ostream& out, std::ostream& err) {
  CLI::App app("anvil-server identity", "identity");
  // Called without a name this takes CLI11's own help option away, so "--help" is an unknown
  // option and gets the usage text with status 2.
  app.set_help_flag();
  std::string db, keyFile, audience, host = "127.0.0.1", nowText, corsText;
  int port = 0;
  std::int64_t lifetime = IdentityProvider::kDefaultTokenLifetime;
  bool stillClock = false;
  bool dev = false;
  app.add_option("--db", db)->required();
  app.add_option("--signing-key", keyFile)->required();
  app.add_option("--audience", audience)->required();
  app.add_option("--host", host);
  app.add_option("--port", port)->check(CLI::Range(0, 65535));
  app.add_option("--token-lifetime", lifetime)->check(CLI::Range(std::int64_t{60}, std::int64_t{86400}));
  app.add_option("--now", nowText);
  app.add_flag("--still-clock", stillClock);
  app.add_flag("--dev", dev);
  app.add_option("--cors-origins", corsText);
  // CLI11 reads a vector of arguments from its back: "--port 80" has to arrive as {"80",
  // "--port"}.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    err << "anvil-server identity: " << e.what() << "\n"
        << "usage: anvil-server identity --db FILE --signing-key FILE --audience CHANNEL_ID [--host 127.0.0.1] [--port 0]"
           " [--token-lifetime 3600] [--now ISO-8601] [--still-clock] [--cors-origins 'ORIGIN ...'] [--dev]\n";
    return 2;
  }
  std::optional<DateTime> now;
  if (!nowText.empty() && !(now = ParseIso8601(nowText))) {
    err << "anvil-server identity: --now takes an ISO-8601 date-time\n";
    return 2;
  }
  if (stillClock && !now) {
    err << "anvil-server identity: --still-clock needs --now T\n";
    return 2;
  }
  std::string error;
  const auto corsOrigins = ParseCorsOrigins(corsText, &error);
  if (!corsOrigins) {
    err << "anvil-server identity: --cors-origins: " << error << "\n";
    return 2;
  }
  const auto seed = LoadSigningKey(keyFile, &error);
  if (!seed) {
    err << "anvil-server identity: " << error << "\n";
    return 1;
  }
  // A seed that yields no public key passes this test and is left to the provider's constructor.
  if (const auto publicKey = Crypto::Ed25519PublicKey(*seed); publicKey && IsDevelopmentKey(*publicKey) && !dev) {
    err << "anvil-server identity: the signing key file " << keyFile
        << " holds a development key, whose private half is published; make a key of your own (openssl rand -hex 32),"
           " or start with --dev on a development machine\n";
    return 1;
  }
  // With --now the clock starts at the given time and runs on with the real one: T = 1000 at real
  // second 400 gives the offset 600, and at real second 450 the clock reads 1050.
  const std::int64_t offset = now ? now->Seconds() - realSeconds() : 0;
  const std::int64_t still = now ? now->Seconds() : 0;
  IdentityProvider::Clock clock = [offset, realSeconds] { return realSeconds() + offset; };
  if (stillClock) clock = [still] { return still; };
  std::unique_ptr<IdentityProvider> provider;
  try {
    provider = std::make_unique<IdentityProvider>(db, *seed, audience, std::move(clock), lifetime);
  } catch (const std::exception& e) {
    err << "anvil-server identity: " << e.what() << "\n";
    return 1;
  }

  // The signals are blocked before the watcher is made and the listener runs, because a new thread
  // inherits the mask. On a thread without it, a SIGTERM would end the process before sigtimedwait
  // could take it.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // A write to a connection the client has closed then fails with an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  HttpSite site;
  site.refuse = JsonRefusal;
  // The raw pointer holds because `provider` is declared before `server` and so is destroyed after
  // it.
  site.handle = [p = provider.get()](const HttpRequest& request) -> HttpReply {
    if (request.method == "GET" && request.path == "/health") return AsHttpReply(Service::JsonReply({{"status", "ok"}}));
    if (request.method == "POST") return AsHttpReply(p->Handle(request.path, request.body));
    return AsHttpReply(Service::ErrorReply(404, "UNKNOWN_ENDPOINT"));
  };
  HttpLimits limits;
  limits.workers = kWorkers;
  limits.maxBody = kMaxBody;
  HttpServer server(WithCors(std::move(site), {*corsOrigins, IdentityRequestHeaders()}), limits);
  const int bound = server.Bind(host, port);
  if (bound < 0) {
    err << "anvil-server identity: cannot listen on " << host << ":" << port << "\n";
    return 1;
  }
  // With --port 0 the system picks the port, so the bound one is printed; endl flushes it at once
  // for a parent process that waits for the line.
  out << nlohmann::json{{"listening", true}, {"host", host}, {"port", bound}, {"role", "identity"},
                        {"public_key", Crypto::Hex(provider->PublicKey())}}
             .dump()
      << std::endl;
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    // The wait ends every 200 ms to look at `done`, so the watcher also finishes when the listener
    // ends without a signal.
    const timespec tick{0, 200'000'000};
    while (!done.load()) {
      const int got = sigtimedwait(&signals, nullptr, &tick);
      if (got == SIGTERM || got == SIGINT) break;
    }
    // A stop asked before the listener has started is lost, so it is asked again until the listener ends.
    while (!done.load()) {
      server.Stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  const bool served = server.Listen();
  // Set before the join: both of the watcher's loops run until they see it.
  done.store(true);
  watcher.join();
  return served ? 0 : 1;
}

}  // namespace anvil::server
