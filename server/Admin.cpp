/*
 * Runs one admin command from the command line and reports it as a line of JSON and an exit
 * status. ParseLine checks the words against the table in Commands() and returns an AdminLine;
 * RunAdmin then settles the clock, opens the storage, fills a CommandContext with the actor and,
 * where needed, the password or the picture bytes, and hands both to RunAdminCommand. The "ok"
 * field of the answer decides between status 0 and 1. A CommandError from parsing or from the
 * command ends in status 2 with the usage text, other standard exceptions in a refused line.
 */
#include "server/Admin.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <deque>
#include <filesystem>
#include <iostream>
#include <map>

#include <nlohmann/json.hpp>

#include <pwd.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "server/AdminCommands.h"
#include "server/GameSite.h"
#include "server/StorageAddress.h"

namespace anvil::server {
namespace {

using json = nlohmann::json;

json Refused(const std::string& why) { return {{"ok", false}, {"error", why}}; }

// The command line's actor in the audit trail: the system user who ran it.
std::string CommandLineActor() {
  // This is the effective user, so a run under sudo is recorded as the user switched to. A user id
  // without a passwd entry gives a null pointer, and the number stands in: id 1001 becomes
  // "command line:1001".
  const passwd* user = getpwuid(geteuid());
  return std::string("command line:") + (user && user->pw_name ? user->pw_name : std::to_string(geteuid()));
}

// The password of `operator add`: the first line of the input, so that it never stands on a command line.
std::string ReadPassword(std::istream& in) {
  std::string line;
  std::getline(in, line);
  // getline drops the newline but keeps the carriage return of a CRLF line. One is removed here;
  // other characters, spaces included, stay part of the password. Input without a line gives an
  // empty string, and the length check in the command decides about it.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// One command of the line: its group and action, its positional words, its options and its flags. The
// parser takes nothing else: an unknown or misplaced option, a missing word or an extra one is an error.
struct CommandSpec {
  const char* group;
  const char* action;
  std::vector<const char*> positionals;
  std::vector<const char*> options;
  std::vector<const char*> flags = {};
};

// The table ParseLine builds its parser from: a command without a row here does not parse. A new
// command also needs its branch in RunAdminCommand's handlers and, if it writes, a pair in
// IsChangingCommand.
const std::vector<CommandSpec>& Commands() {
  static const std::vector<CommandSpec> commands = {
      {"coupon", "add", {"CODE"}, {"--item", "--count", "--limit", "--starts", "--ends", "--expire-days"}},
      {"coupon", "list", {}, {}},
      {"coupon", "show", {"CODE"}, {}},
      {"coupon", "edit", {"CODE"}, {"--limit", "--ends", "--revision"}},
      {"coupon", "disable", {"CODE"}, {"--revision"}},
      {"postbox", "send", {}, {"--player", "--item", "--count", "--message", "--expire-days"}, {"--all"}},
      {"postbox", "list", {}, {"--player"}},
      {"postbox", "restore", {}, {"--player", "--since"}},
      {"news", "add", {}, {"--title", "--url", "--language", "--section"}},
      {"news", "list", {}, {}},
      {"news", "remove", {"ID"}, {}},
      {"service-info", "set", {}, {"--json"}},
      {"service-info", "show", {}, {}},
      {"ranking", "create", {"UID"}, {"--title"}},
      {"ranking", "season", {"UID", "N"}, {"--starts", "--ends"}},
      {"ranking", "list", {}, {}},
      {"ranking", "records", {"UID"}, {"--season", "--limit"}},
      {"ranking", "seasons", {"UID"}, {}},
      {"ranking", "end-season", {"UID", "N"}, {}},
      {"ranking", "remove-record", {"UID", "PSEUDONYM"}, {"--season"}},
      {"player", "list", {}, {"--limit"}},
      {"player", "search", {"TEXT"}, {"--limit"}},
      {"player", "show", {"UUID"}, {}},
      {"player", "block", {"UUID"}, {}},
      {"player", "unblock", {"UUID"}, {}},
      {"player", "revoke", {"UUID"}, {}},
      {"record", "versions", {"KEY"}, {}},
      {"record", "restore", {"KEY", "VERSION"}, {}},
      {"operator", "add", {"NAME"}, {"--role"}},
      {"operator", "list", {}, {}},
      {"audit", "list", {}, {"--limit"}},
      {"picture", "add", {"NAME"}, {"--file", "--pictures"}},
  };
  return commands;
}

// The line after "admin": the database, --create, the test clock and one command.
struct AdminLine {
  std::string db;
  bool create = false;
  std::string now;
  AdminCommand words;
};

AdminLine ParseLine(const std::vector<std::string>& args) {
  CLI::App app("anvil-server admin", "admin");
  // Called without a name, this removes CLI11's own help option, so --help inside a longer line is
  // an unknown option and an error. RunAdmin answers help itself, when it is the only word.
  app.set_help_flag();
  app.require_subcommand(1, 1);
  AdminLine line;
  // These three belong to the top-level app and not to the subcommands, so they stand before the
  // command's words.
  app.add_option("--db", line.db)->required();
  app.add_flag("--create", line.create);
  app.add_option("--now", line.now);
  // The values live in a deque, whose elements stay where they are while it grows.
  std::deque<std::string> values;
  // Ties a table row to the CLI11 objects made for it, so that the values can be collected after
  // parsing. The pointers lead into app and values, which end with ParseLine; what is returned
  // must be copied out.
  struct Bound {
    const CommandSpec* spec;
    CLI::App* app;
    std::vector<std::pair<std::string, CLI::Option*>> options;
    std::vector<std::string*> positionals;
    std::vector<std::pair<std::string, CLI::Option*>> flags;
  };
  std::vector<Bound> bound;
  std::map<std::string, CLI::App*> groups;
  for (const CommandSpec& spec : Commands()) {
    // A reference into the map: the first row of a group finds a null pointer and creates the
    // subcommand, and later rows of that group add their action to the same one.
    CLI::App*& group = groups[spec.group];
    if (!group) {
      group = app.add_subcommand(spec.group);
      group->require_subcommand(1, 1);
    }
    Bound b{&spec, group->add_subcommand(spec.action), {}, {}, {}};
    for (const char* name : spec.positionals) {
      std::string& value = values.emplace_back();
      b.app->add_option(name, value)->required();
      b.positionals.push_back(&value);
    }
    for (const char* name : spec.options) b.options.emplace_back(name, b.app->add_option(name, values.emplace_back()));
    for (const char* name : spec.flags) b.flags.emplace_back(name, b.app->add_flag(name));
    bound.push_back(std::move(b));
  }
  // CLI11 takes the words of a vector from its back, so they have to be given in reverse order.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    throw CommandError{e.what()};
  }
  for (const Bound& b : bound) {
    // Exactly one group and one action are required, so one entry passes this test and the others
    // are skipped.
    if (!b.app->parsed()) continue;
    // Group and action come first, then the words in table order: "coupon show ABCD" gives
    // {"coupon", "show", "ABCD"}, and the handlers read the code at index 2.
    line.words.positional = {b.spec->group, b.spec->action};
    for (const std::string* value : b.positionals) line.words.positional.push_back(*value);
    for (const auto& [name, option] : b.options) {
      // Only options that were given enter the map. The handlers rely on this to apply defaults
      // and to tell an absent option from one with an empty value.
      if (option->count() > 0) line.words.options[name] = option->as<std::string>();
    }
    for (const auto& [name, flag] : b.flags) {
      if (flag->count() > 0) line.words.flags.push_back(name);
    }
  }
  return line;
}

}  // namespace

std::string AdminUsage() {
  return "usage: anvil-server admin --db FILE|postgresql://... [--create] [--now T] COMMAND\n"
         "       anvil-server admin help\n"
         "  coupon add CODE --item ITEM [--count N] [--limit N] [--starts T] [--ends T] [--expire-days N]\n"
         "  coupon list | coupon show CODE | coupon edit CODE [--limit N] [--ends T|never] [--revision R]\n"
         "  coupon disable CODE [--revision R]\n"
         "  postbox send (--player UUID | --all) --item ITEM [--count N] [--message TEXT] [--expire-days N]\n"
         "  postbox list --player UUID | postbox restore --player UUID [--since T]\n"
         "  news add --title TEXT --url URL [--language en_US] [--section sticky] | news list | news remove ID\n"
         "  service-info set --json TEXT | service-info show\n"
         "  ranking create UID [--title TEXT] | ranking season UID N --starts T --ends T | ranking list\n"
         "  ranking records UID [--season N] [--limit N] | ranking seasons UID | ranking end-season UID N\n"
         "  ranking remove-record UID PSEUDONYM [--season N]\n"
         "  player list [--limit N] | player search TEXT [--limit N] | player show UUID\n"
         "  player block UUID | player unblock UUID | player revoke UUID\n"
         "  record versions KEY | record restore KEY VERSION\n"
         "  operator add NAME --role viewer|editor (the password is read from the first line of standard input)\n"
         "  operator list | audit list [--limit N]\n"
         "  picture add NAME --file PNG --pictures DIR (the folder serve --pictures serves)\n"
         "T is an ISO-8601 date-time, UTC unless it ends in an offset such as +09:00; times are shown in UTC (\"Z\").\n"
         "An SQLite --db must exist unless --create is given.\n";
}

int RunAdmin(const std::vector<std::string>& args, std::int64_t realNow, std::ostream& out, std::ostream& err) {
  return RunAdmin(args, realNow, std::cin, out, err);
}

int RunAdmin(const std::vector<std::string>& args, std::int64_t realNow, std::istream& in, std::ostream& out,
             std::ostream& err) {
  if (args.size() == 1 && (args[0] == "help" || args[0] == "--help" || args[0] == "-h")) {
    out << AdminUsage();
    return 0;
  }
  // The indent of -1 keeps the JSON on one line. Bytes that are not valid UTF-8, as a file name
  // may hold, are replaced instead of making dump throw.
  auto print = [&out](const json& line) { out << line.dump(-1, ' ', false, json::error_handler_t::replace) << std::endl; };
  json answer;
  try {
    const AdminLine line = ParseLine(args);
    std::int64_t now = realNow;
    if (!line.now.empty()) {
      const auto seconds = ZonedSeconds(line.now);
      if (!seconds) throw CommandError{"--now takes an ISO-8601 date-time (UTC, or with \"Z\" or an offset such as \"+09:00\")"};
      now = *seconds;
    }
    std::string kindError;
    const auto kind = StorageKindOf(line.db, &kindError);
    if (!kind) throw CommandError{kindError};
    // Tested before OpenStorage, so that a mistyped path never reaches it.
    if (*kind == StorageKind::Sqlite && !line.create && !std::filesystem::exists(line.db)) {
      print(Refused("no database " + line.db + " (give --create to make a new one)"));
      return 1;
    }
    // Declared outside the inner try, because the context below refers to the storage until the
    // command has run.
    std::unique_ptr<Storage> storage;
    try {
      storage = OpenStorage(line.db, 2);
    } catch (const std::exception& e) {
      print(Refused(e.what()));
      return 1;
    }
    CommandContext context{*storage, now, CommandLineActor()};
    // Only this command reads from the input; the others leave it untouched and do not wait for
    // it.
    if (line.words.positional.size() >= 2 && line.words.positional[0] == "operator" && line.words.positional[1] == "add") {
      context.password = ReadPassword(in);
    }
    if (line.words.positional.size() >= 2 && line.words.positional[0] == "picture") {
      context.pictures = line.words.Option("--pictures");
      const std::string file = line.words.Option("--file");
      if (file.empty() || context.pictures.empty()) throw CommandError{"picture add takes --file PNG and --pictures DIR"};
      // The file is read here because the command itself works on bytes in the context, not on a
      // path to the upload. The limit is the one the command checks again.
      const FileRead read = ReadWholeFile(file, kMaxPicture);
      if (!read.status) {
        print(Refused("cannot read " + file + ": " + read.status.message));
        return 1;
      }
      context.upload = read.bytes;
    }
    answer = RunAdminCommand(context, line.words);
  } catch (const CommandError& e) {
    // Here what is a data member of CommandError, not a function as in std::exception below.
    print({{"ok", false}, {"error", e.what}});
    err << "anvil-server: " << e.what << "\n" << AdminUsage();
    return 2;
  } catch (const std::exception& e) {
    print(Refused(e.what()));
    return 1;
  }
  print(answer);
  // An answer without an "ok" field counts as failed.
  return answer.value("ok", false) ? 0 : 1;
}

}  // namespace anvil::server
