#include "dav_servers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace files::testing::dav {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kApache = "/usr/sbin/apache2";
constexpr const char* kNginx = "/usr/sbin/nginx";
constexpr const char* kApacheModules = "/usr/lib/apache2/modules";
constexpr const char* kNginxModules = "/usr/lib/nginx/modules";

std::unexpected<std::string> fail(std::string text) {
  return std::unexpected(std::move(text));
}

int spawn(const std::vector<std::string>& args, const fs::path& output) {
  std::vector<char*> argv;
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The server keeps none of the caller's descriptors: one left open (a lock the test run
  // holds, say) would outlive the test in a server whose parent was killed.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

/// The environment variable by which a server names the test program that started it.
constexpr const char* kOwnerVariable = "FILES_TEST_DAV_OWNER";
/// How long a stopped server may take to end before it is killed.
constexpr auto kStopGrace = std::chrono::seconds(2);

/// A process as kOwnerVariable names it: its id and its start time after boot, which together
/// never name another process. Empty when it is gone.
std::string process_token(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  // The fields after the command name, which may hold spaces and parentheses of its own.
  const auto end = stat.rfind(')');
  if (end == std::string::npos) return {};
  std::istringstream fields(stat.substr(end + 1));
  std::string field;
  // The state is the third field and the start time the 22nd; a zombie is gone.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 3 && field == "Z") return {};
  }
  return fields ? std::to_string(pid) + ":" + field : std::string();
}

/// Runs `job` on a thread that lasts as long as the process. The kernel sends a server its
/// parent-death signal when the thread that forked it ends, not the process, and a test may
/// start a server from a thread that ends long before the server should.
pid_t on_lasting_thread(std::function<pid_t()> job) {
  struct Spawner {
    pid_t process = 0;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::packaged_task<pid_t()>> jobs;
  };
  static std::mutex made;
  static Spawner* spawner = nullptr;
  std::unique_lock made_lock(made);
  // A forked child has its own process and none of its parent's other threads: it needs a
  // spawner of its own. Spawners are never destroyed: their threads run until the process ends.
  if (spawner == nullptr || spawner->process != ::getpid()) {
    spawner = new Spawner{.process = ::getpid()};
    std::thread([s = spawner] {
      for (;;) {
        std::unique_lock lock(s->mutex);
        s->wake.wait(lock, [s] { return !s->jobs.empty(); });
        auto next = std::move(s->jobs.front());
        s->jobs.pop_front();
        lock.unlock();
        next();
      }
    }).detach();
  }
  std::packaged_task<pid_t()> task(std::move(job));
  auto result = task.get_future();
  {
    std::lock_guard lock(spawner->mutex);
    spawner->jobs.push_back(std::move(task));
  }
  spawner->wake.notify_one();
  made_lock.unlock();
  return result.get();
}

/// The child's side of `spawn_server`, between fork and exec: only async-signal-safe calls, as
/// other threads of the test may have held locks at the fork.
[[noreturn]] void become_server(pid_t parent, char* const* argv, char* const* envp, int input,
                                int output) {
  // A group of its own: stopping the group stops the server's workers too.
  ::setpgid(0, 0);
  // However the test program ends (a crash, a failed assertion, SIGKILL), its server ends too;
  // Apache takes its workers down with it on SIGTERM.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) ::_exit(127);
  // A test program may block or ignore signals (files-dav-test-server blocks SIGTERM to wait
  // for it); a server that inherited that would ignore being stopped.
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD})
    ::sigaction(signal_number, &fallback, nullptr);
  ::dup2(input, 0);
  ::dup2(output, 1);
  ::dup2(output, 2);
  // The server keeps none of the caller's descriptors: one left open (a lock the test run
  // holds, say) would outlive the test in the server.
  ::close_range(3, ~0U, 0);
  ::execve(argv[0], argv, envp);
  ::_exit(127);
}

/// Starts a server in a process group of its own that ends with the test program, its output
/// appended to `output`; -1 when it cannot.
int spawn_server(const std::vector<std::string>& args, const fs::path& output) {
  std::vector<char*> argv;
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::string owner = std::string(kOwnerVariable) + "=" + process_token(::getpid());
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!std::string_view(*e).starts_with(std::string(kOwnerVariable) + "=")) envp.push_back(*e);
  }
  envp.push_back(const_cast<char*>(owner.c_str()));
  envp.push_back(nullptr);
  const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  pid_t pid = -1;
  if (input >= 0 && out >= 0) {
    pid = on_lasting_thread([&] {
      const pid_t parent = ::getpid();
      const pid_t child = ::fork();
      if (child == 0) become_server(parent, argv.data(), envp.data(), input, out);
      // Set on both sides, so that a stop right after the fork finds the group.
      if (child > 0) ::setpgid(child, child);
      return child;
    });
  }
  if (input >= 0) ::close(input);
  if (out >= 0) ::close(out);
  return pid;
}

/// Signals the server's whole group: the server and every worker it started.
void signal_group(pid_t group, int signal_number) {
  ::kill(-group, signal_number);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

std::expected<void, std::string> run(const std::vector<std::string>& args, const fs::path& log) {
  const int pid = spawn(args, log);
  if (pid < 0) return fail("cannot run " + args[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return fail(args[0] + " failed: " + read_file(log));
  }
  return {};
}

fs::path make_temp_dir(const char* prefix) {
  std::string pattern = (fs::temp_directory_path() / prefix).string() + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

/// The certificates' folder, removed when the process ends.
fs::path& pki_dir() {
  static fs::path dir;
  return dir;
}

std::expected<Pki, std::string> make_pki() {
  const fs::path dir = make_temp_dir("files-test-pki-");
  if (dir.empty()) return fail("cannot make a folder for the test certificates");
  pki_dir() = dir;
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(pki_dir(), ignored);
  });
  const fs::path log = dir / "openssl.log";
  Pki pki{dir / "ca.pem", dir / "server.pem", dir / "server.key"};
  const std::string curve = "ec_paramgen_curve:P-256";
  auto made = run({"/usr/bin/openssl",
                   "req",
                   "-x509",
                   "-newkey",
                   "ec",
                   "-pkeyopt",
                   curve,
                   "-nodes",
                   "-keyout",
                   (dir / "ca.key").string(),
                   "-out",
                   pki.ca_cert.string(),
                   "-days",
                   "2",
                   "-subj",
                   "/CN=Files test authority",
                   "-addext",
                   "basicConstraints=critical,CA:TRUE",
                   "-addext",
                   "keyUsage=critical,keyCertSign,cRLSign"},
                  log);
  if (!made) return fail(made.error());
  made = run(
      {"/usr/bin/openssl", "req", "-newkey", "ec", "-pkeyopt", curve, "-nodes", "-keyout",
       pki.server_key.string(), "-out", (dir / "server.csr").string(), "-subj", "/CN=127.0.0.1"},
      log);
  if (!made) return fail(made.error());
  write_file(dir / "server.ext",
             "subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n");
  made = run({"/usr/bin/openssl", "x509", "-req", "-in", (dir / "server.csr").string(), "-CA",
              pki.ca_cert.string(), "-CAkey", (dir / "ca.key").string(), "-CAcreateserial", "-out",
              pki.server_cert.string(), "-days", "2", "-extfile", (dir / "server.ext").string()},
             log);
  if (!made) return fail(made.error());
  // Readable by the servers' workers.
  ::chmod(dir.c_str(), 0755);
  ::chmod(pki.server_key.c_str(), 0644);
  return pki;
}

unsigned free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  unsigned port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

/// "{SHA}" and the Base64 SHA-1 of the password: a form both servers read.
std::string htpasswd_line() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(kPassword.data(), kPassword.size(), digest, &size, EVP_sha1(), nullptr);
  unsigned char encoded[64] = {};
  EVP_EncodeBlock(encoded, digest, static_cast<int>(size));
  return std::string(kUser) + ":{SHA}" + reinterpret_cast<const char*>(encoded) + "\n";
}

/// The account Apache's workers run as when the test runs as root (Apache refuses root).
std::optional<std::pair<uid_t, gid_t>> worker_account() {
  if (::geteuid() != 0) return std::nullopt;
  const passwd* entry = ::getpwnam("www-data");
  if (entry == nullptr) return std::nullopt;
  return std::pair{entry->pw_uid, entry->pw_gid};
}

}  // namespace

std::expected<Pki, std::string> test_pki() {
  static std::mutex mutex;
  static std::optional<std::expected<Pki, std::string>> made;
  std::lock_guard lock(mutex);
  if (!made) made = make_pki();
  return *made;
}

std::string_view flavour_name(Flavour flavour) {
  return flavour == Flavour::Apache ? "apache" : "nginx";
}

namespace {

std::string apache_config(const fs::path& dir, const fs::path& root, unsigned port, unsigned other,
                          const Pki& pki) {
  std::ostringstream c;
  for (const char* module :
       {"mpm_event", "authn_core", "authn_file", "authz_core", "authz_user", "auth_basic", "alias",
        "dir", "mime", "dav", "dav_fs", "ssl", "socache_shmcb", "lua"}) {
    c << "LoadModule " << module << "_module " << kApacheModules << "/mod_" << module << ".so\n";
  }
  if (worker_account()) c << "User www-data\nGroup www-data\n";
  c << "ServerName 127.0.0.1\n"
    << "PidFile " << dir / "apache.pid"
    << "\n"
    << "DefaultRuntimeDir " << dir << "\n"
    << "Mutex file:" << dir.string() << " default\n"
    << "ErrorLog " << dir / "error.log"
    << "\n"
    << "LogFormat \"%h \\\"%r\\\" %>s auth=\\\"%{Authorization}i\\\" ua=\\\"%{User-Agent}i\\\"\" "
       "withauth\n"
    << "TypesConfig /etc/mime.types\n"
    << "StartServers 1\nServerLimit 1\nThreadsPerChild 16\nMaxRequestWorkers 16\n"
    << "DavLockDB " << dir / "lock" / "davlock"
    << "\n"
    << "SSLSessionCache shmcb:" << (dir / "ssl_cache").string() << "(65536)\n"
    << "Listen 127.0.0.1:" << port << "\nListen 127.0.0.1:" << other << "\n";
  const auto tls = [&](std::ostringstream& out) {
    out << "  SSLEngine on\n  SSLCertificateFile " << pki.server_cert << "\n"
        << "  SSLCertificateKeyFile " << pki.server_key << "\n";
  };
  c << "<VirtualHost 127.0.0.1:" << port << ">\n";
  tls(c);
  c << "  CustomLog " << dir / "access.log"
    << " withauth\n"
    << "  Alias /cloud/remote.php/dav/files/alice " << root << "\n"
    << "  Alias /dav " << root << "\n"
    << "  Redirect 302 /moved https://127.0.0.1:" << other << "/elsewhere\n"
    << "  Redirect 301 /dav/absolute-moved https://127.0.0.1:" << port
    << "/dav/moved-here\n"
    // Redirect writes every Location in full: this one is answered before it, as a path alone.
    << "  LuaHookTranslateName " << dir / "relative_moved.lua"
    << " relative_moved early\n"
    << "  <Directory " << root << ">\n    Dav On\n    AuthType Basic\n    AuthName dav\n"
    << "    AuthUserFile " << dir / "htpasswd"
    << "\n    Require valid-user\n"
    << "    Options None\n    AllowOverride None\n  </Directory>\n</VirtualHost>\n";
  c << "<VirtualHost 127.0.0.1:" << other << ">\n";
  tls(c);
  c << "  CustomLog " << dir / "other-access.log"
    << " withauth\n"
    << "  DocumentRoot " << dir / "other"
    << "\n</VirtualHost>\n";
  return c.str();
}

/// The Lua hook by which Apache answers /dav/relative-moved/ with a Location that is a path.
constexpr std::string_view kApacheRelativeMoved = R"(function relative_moved(r)
  if r.uri:match("^/dav/relative%-moved/") then
    r.headers_out["Location"] = "/dav/moved-here/"
    return 301
  end
  return apache2.DECLINED
end
)";

std::string nginx_dav_location(std::string_view at, const fs::path& root) {
  std::ostringstream c;
  c << "    location " << at << " {\n      alias " << root.string() << "/;\n"
    << "      dav_methods PUT DELETE MKCOL COPY MOVE;\n      dav_ext_methods PROPFIND OPTIONS;\n"
    << "      dav_access user:rw group:rw all:r;\n      create_full_put_path on;\n    }\n";
  return c.str();
}

/// /drip/: a 207 whose body comes one byte at a time, two and a half bytes a second, for a
/// minute; fast enough for any stall timeout, far too slow for a listing.
std::string nginx_drip_location() {
  std::ostringstream c;
  c << "    location /drip/ {\n      echo_status 207;\n";
  for (int i = 0; i < DavServer::kDripBytes; ++i)
    c << "      echo -n \"<\"; echo_flush; echo_sleep 0.4;\n";
  c << "    }\n";
  return c.str();
}

std::string nginx_config(const fs::path& dir, const fs::path& root, unsigned port, unsigned other,
                         const Pki& pki) {
  std::ostringstream c;
  c << "load_module " << kNginxModules << "/ngx_http_dav_ext_module.so;\n"
    << "load_module " << kNginxModules << "/ngx_http_echo_module.so;\n"
    << "daemon off;\nmaster_process off;\npid " << (dir / "nginx.pid").string() << ";\n"
    << "error_log " << (dir / "error.log").string() << ";\n"
    << "events { worker_connections 64; }\nhttp {\n"
    << "  log_format withauth '$remote_addr \"$request\" $status auth=\"$http_authorization\" "
       "ua=\"$http_user_agent\"';\n"
    << "  include /etc/nginx/mime.types;\n  default_type application/octet-stream;\n"
    << "  client_max_body_size 0;\n";
  for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
    c << "  " << temp << "_temp_path " << (dir / temp).string() << ";\n";
  const auto tls = [&](std::ostringstream& out) {
    out << "    ssl_certificate " << pki.server_cert.string() << ";\n"
        << "    ssl_certificate_key " << pki.server_key.string() << ";\n";
  };
  c << "  server {\n    listen 127.0.0.1:" << port << " ssl;\n";
  tls(c);
  c << "    access_log " << (dir / "access.log").string() << " withauth;\n"
    << "    auth_basic dav;\n    auth_basic_user_file " << (dir / "htpasswd").string() << ";\n"
    << nginx_dav_location("/dav/", root)
    << nginx_dav_location("/cloud/remote.php/dav/files/alice/", root)
    << "    location /moved/ { return 302 https://127.0.0.1:" << other << "/elsewhere/; }\n"
    << "    location /canned/ {\n      alias " << (dir / "canned").string() << "/;\n"
    << "      error_page 405 =207 $uri;\n    }\n"
    << "    location /slow/ { echo_sleep " << DavServer::kSlowSeconds << "; echo late; }\n"
    << "    location = /dav/absolute-moved/ { return 301 https://127.0.0.1:" << port
    << "/dav/moved-here/; }\n"
    << "    location = /dav/relative-moved/ {\n      absolute_redirect off;\n"
    << "      return 301 /dav/moved-here/;\n    }\n"
    << nginx_drip_location() << "  }\n  server {\n    listen 127.0.0.1:" << other << " ssl;\n";
  tls(c);
  c << "    access_log " << (dir / "other-access.log").string() << " withauth;\n"
    << "    location / { return 404; }\n  }\n}\n";
  return c.str();
}

}  // namespace

std::string DavServer::origin() const {
  return "https://127.0.0.1:" + std::to_string(port_);
}

std::string DavServer::other_origin() const {
  return "https://127.0.0.1:" + std::to_string(other_port_);
}

std::string DavServer::access_log() const {
  return read_file(dir_ / "access.log");
}

std::string DavServer::access_log_with(std::string_view text) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::string log = access_log();
  while (log.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    log = access_log();
  }
  return log;
}

std::string DavServer::settled_access_log() const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::string log = access_log();
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    std::string now = access_log();
    if (now == log) break;
    log = std::move(now);
  }
  return log;
}

std::string DavServer::other_access_log() const {
  return read_file(dir_ / "other-access.log");
}

void DavServer::grant(const fs::path& path) const {
  if (auto account = worker_account()) {
    if (::chown(path.c_str(), account->first, account->second) != 0) return;
  }
}

void DavServer::put_folder(std::string_view relative) const {
  fs::path path = root_;
  for (const auto& part : fs::path(relative)) {
    path /= part;
    fs::create_directory(path);
    grant(path);
  }
}

void DavServer::put_file(std::string_view relative, std::string_view content) const {
  const fs::path path = root_ / relative;
  put_folder(fs::relative(path.parent_path(), root_).string());
  write_file(path, content);
  grant(path);
}

void DavServer::put_sized_file(std::string_view relative, std::uint64_t size) const {
  put_file(relative, "");
  fs::resize_file(root_ / relative, size);
}

std::expected<void, std::string> DavServer::write_config() const {
  auto pki = test_pki();
  if (!pki) return fail(pki.error());
  write_file(dir_ / "htpasswd", htpasswd_line());
  if (flavour_ == Flavour::Apache) {
    write_file(dir_ / "apache.conf", apache_config(dir_, root_, port_, other_port_, *pki));
    write_file(dir_ / "relative_moved.lua", kApacheRelativeMoved);
  } else {
    write_file(dir_ / "nginx.conf", nginx_config(dir_, root_, port_, other_port_, *pki));
  }
  return {};
}

std::expected<std::unique_ptr<DavServer>, std::string> DavServer::start(Flavour flavour) {
  const char* binary = flavour == Flavour::Apache ? kApache : kNginx;
  if (::access(binary, X_OK) != 0) return fail(std::string(binary) + " is not installed");
  std::unique_ptr<DavServer> server(new DavServer());
  server->flavour_ = flavour;
  server->dir_ = make_temp_dir(kServerFolderPrefix);
  if (server->dir_.empty()) return fail("cannot make the server's folder");
  // The workers (another account when the test runs as root) must reach everything below.
  ::chmod(server->dir_.c_str(), 0755);
  server->root_ = server->dir_ / "root";
  server->canned_ = server->dir_ / "canned";
  for (const char* sub : {"root", "canned", "lock", "other"}) {
    fs::create_directory(server->dir_ / sub);
    server->grant(server->dir_ / sub);
  }
  // A port can be taken between choosing it and binding it: try again with new ones.
  std::string why;
  for (int attempt = 0; attempt < 3; ++attempt) {
    server->port_ = free_port();
    server->other_port_ = free_port();
    auto launched = server->launch();
    if (launched) return server;
    why = launched.error();
  }
  return fail(std::string(flavour_name(flavour)) + " did not start: " + why);
}

std::expected<void, std::string> DavServer::launch() {
  if (auto written = write_config(); !written) return written;
  const fs::path log = dir_ / "server.log";
  std::vector<std::string> args;
  if (flavour_ == Flavour::Apache) {
    args = {kApache, "-f", (dir_ / "apache.conf").string(), "-DFOREGROUND"};
  } else {
    args = {kNginx,        "-e", (dir_ / "early-error.log").string(), "-p",
            dir_.string(), "-c", (dir_ / "nginx.conf").string()};
  }
  pid_ = spawn_server(args, log);
  if (pid_ < 0) return fail("cannot run the server");
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    siginfo_t ended{};
    if (::waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        ended.si_pid == pid_) {
      // Whatever it started before it failed goes with it.
      signal_group(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return fail(read_file(log) + read_file(dir_ / "error.log"));
    }
    if (accepts(port_) && accepts(other_port_)) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  stop();
  return fail("the server did not listen within 10 seconds");
}

void DavServer::stop() {
  if (pid_ <= 0) return;
  signal_group(pid_, SIGTERM);
  const auto deadline = Clock::now() + kStopGrace;
  siginfo_t ended{};
  // Waited for without reaping: while the server is a zombie its id cannot name another
  // group, so the last signal below reaches only what is left of this one.
  while (::waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         ended.si_pid == 0 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A server that did not end in time, and any worker that outlived it.
  signal_group(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

DavServer::~DavServer() {
  stop();
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

bool accepts(unsigned port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

std::vector<LeftServer> left_behind_servers() {
  std::vector<LeftServer> left;
  const std::string owner_prefix = std::string(kOwnerVariable) + "=";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // Servers only, not a program that merely names a server's folder (a search for them).
    std::error_code gone;
    const fs::path program = fs::read_symlink(entry.path() / "exe", gone);
    if (program != kApache && program != kNginx) continue;
    std::string command = read_file(entry.path() / "cmdline");
    std::replace(command.begin(), command.end(), '\0', ' ');
    const pid_t pid = std::stoi(name);
    if (command.find(kServerFolderPrefix) == std::string::npos || process_token(pid).empty())
      continue;
    // A server whose test program still runs is that test's business.
    std::istringstream environment(read_file(entry.path() / "environ"));
    std::string variable;
    bool owner_runs = false;
    while (std::getline(environment, variable, '\0')) {
      if (!variable.starts_with(owner_prefix)) continue;
      const std::string token = variable.substr(owner_prefix.size());
      owner_runs = !token.empty() && process_token(std::atoi(token.c_str())) == token;
    }
    if (!owner_runs) left.push_back({pid, command});
  }
  return left;
}

SilentServer::SilentServer() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The kernel completes connections into the backlog; nobody ever reads or writes them.
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::listen(fd_, 16) == 0 &&
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port_ = ntohs(address.sin_port);
  }
}

SilentServer::~SilentServer() {
  if (fd_ >= 0) ::close(fd_);
}

std::string SilentServer::origin() const {
  return "https://127.0.0.1:" + std::to_string(port_);
}

}  // namespace files::testing::dav
