/*
 * Runs the command-line program in a child process and hands tests its exit code and output.
 * RunCli sends stdout and stderr to files and reads them only after the child has ended, so no
 * pipe can fill up and block it. Without a limit it uses posix_spawn; with one, StartLimited does
 * the same redirections by hand. The remaining helpers build a sample script and read, cut or hash
 * bytes.
 */
#include "cli_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <sstream>

extern char** environ;

namespace velmorant::testing {
namespace {

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

std::vector<std::string> CliRun::OutLines() const {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

namespace {

// posix_spawn sets no limits: the limited run forks and sets its own.
pid_t StartLimited(char* const* argv, const std::string& out_path, const std::string& err_path,
                   std::uint64_t address_space) {
  const pid_t pid = fork();
  // The parent leaves here with the child's pid, or with -1 when fork failed; what follows runs in
  // the child alone.
  if (pid != 0) return pid;
  const int in = open("/dev/null", O_RDONLY);
  const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const rlimit limit{address_space, address_space};
  // 126 marks a failed setup and 127 a failed execve; _exit leaves alone the exit handlers and
  // buffers copied from the test process.
  if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
      setrlimit(RLIMIT_AS, &limit) != 0)
    _exit(126);
  execve(argv[0], argv, environ);
  _exit(127);
}

}  // namespace

CliRun RunCli(const std::vector<std::string>& args, std::uint64_t address_space) {
  TempFolder logs;
  const std::string out_path = logs / "out";
  const std::string err_path = logs / "err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

  std::vector<std::string> all{VELMORANT_CLI};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of all, so that vector must not change from here until the child
  // has started.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  CliRun run;
  pid_t pid = 0;
  // Both ways end up as 0 for success: the comparison gives 0 or 1, posix_spawn 0 or an error
  // number.
  const int spawned = address_space > 0 ? (pid = StartLimited(argv.data(), out_path, err_path, address_space)) < 0
                                        : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + all[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal gets 128 plus its number, as in a shell: SIGABRT, 6, becomes 134.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = Text(logs.Read("out"));
  run.err = Text(logs.Read("err"));
  return run;
}

Bytes SampleScript() {
  return MakeScript({MakeGraphic(0x101, 6, 4, [](int x, int y) { return 10 + x + 6 * y; }),
                     MakeGraphic(0x202, 5, 3, [](int x, int y) { return 60 + (x + y) % 3; })},
                    GreyPalette(), MakeTable(3));
}

std::uint32_t BE32At(const Bytes& b, std::size_t at) {
  // The caller makes sure that four bytes exist from at; 00 00 01 01 reads as 257.
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

Bytes Slice(const Bytes& b, std::size_t from, std::size_t count) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + count));
}

std::string Sha256(const Bytes& bytes) {
  const QByteArrayView view(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  return QCryptographicHash::hash(view, QCryptographicHash::Sha256).toHex().toStdString();
}

nlohmann::json CliTest::Info(const std::string& path) {
  const CliRun run = RunCli({"info", "--json", path});
  EXPECT_EQ(run.OutLines().size(), 1u) << run.out << run.err;
  return nlohmann::json::parse(run.out);
}

}  // namespace velmorant::testing
