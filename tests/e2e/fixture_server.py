"""A local stand-in for the site, reached by the program through its proxy setting.

The server is an HTTP proxy on 127.0.0.1. For the fixture hosts it answers CONNECT by
terminating TLS itself with a test certificate, and it answers plain http requests in
absolute form; every other host is refused, and the server never opens a connection of
its own. Files come from a fixture folder laid out as `<folder>/<host>/<path>`.

A page reports what it saw by posting JSON to `/__lumera/report` on its own host; the
test reads the reports back with `wait_report`. Every request is also logged, so that a
test can check which addresses the program asked for.

A file may carry extra response headers in a sidecar file named `<file>.headers`, one
`Name: value` per line; a `Status: <code>` line there changes the status code (for
redirects, together with a `Location` line), and a `Delay: <seconds>` line holds the answer
back for that long (a slow page).

Hosts named with `set_unreachable` get no answer at all: the connection is closed as soon as
it asks for them, as a network that cannot reach a site would leave it (logged with status 0).

Every host also serves a page driver, `/__lumera/driver.js` (see page_driver.js): a page that
loads it announces itself with a report of kind "page" and then runs the scripts that the
test sends it through `send_command`, reporting each result. The driver fetches them from
`/__lumera/command`, which waits until the test has one for that page.
"""

import http.server
import json
import mimetypes
import os
import posixpath
import socket
import socketserver
import ssl
import subprocess
import threading
import time
import urllib.parse

FIXTURE_HOSTS = (
    "m.facebook.com",
    "www.facebook.com",
    "facebook.com",
    "web.facebook.com",
    "www.messenger.com",
    "messenger.com",
    "static.xx.fbcdn.net",
    "scontent.xx.fbcdn.net",
    "example.org",
)

REPORT_PATH = "/__lumera/report"
DRIVER_PATH = "/__lumera/driver.js"
COMMAND_PATH = "/__lumera/command"
DRIVER_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "page_driver.js")
# How long a driver's request for its next command is held open before it is answered with
# "nothing yet" (204); the driver then asks again.
COMMAND_POLL_SECONDS = 10

_CONTENT_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".htm": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".txt": "text/plain; charset=utf-8",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".jpg": "image/jpeg",
    ".jpeg": "image/jpeg",
    ".gif": "image/gif",
    ".webp": "image/webp",
    ".mp4": "video/mp4",
    ".ico": "image/x-icon",
}


def make_test_certificate(folder, hosts):
    """Writes a self-signed certificate and key for `hosts` into `folder`.

    Returns the paths of the certificate and of the key (both PEM).
    """
    certificate = os.path.join(folder, "fixture-cert.pem")
    key = os.path.join(folder, "fixture-key.pem")
    alt_names = ",".join("DNS:" + host for host in hosts)
    subprocess.run(
        [
            "openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
            "-keyout", key, "-out", certificate, "-days", "2",
            "-subj", "/CN=Lumera fixture server",
            "-addext", "subjectAltName=" + alt_names,
            "-addext", "basicConstraints=critical,CA:FALSE",
            "-addext", "extendedKeyUsage=serverAuth",
        ],
        check=True,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.PIPE,
    )
    return certificate, key


def content_type_for(path):
    extension = os.path.splitext(path)[1].lower()
    return _CONTENT_TYPES.get(extension) or mimetypes.guess_type(path)[0] or "application/octet-stream"


def read_sidecar_headers(file_path):
    """Reads `<file>.headers`: the status code it sets (or None) and its header pairs."""
    status = None
    headers = []
    sidecar = file_path + ".headers"
    if not os.path.isfile(sidecar):
        return status, headers
    with open(sidecar, encoding="utf-8") as lines:
        for line in lines:
            line = line.rstrip("\r\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            name, separator, value = line.partition(":")
            if not separator:
                raise ValueError(f"{sidecar}: not a header line: {line!r}")
            name, value = name.strip(), value.strip()
            if name.lower() == "status":
                status = int(value)
            else:
                headers.append((name, value))
    return status, headers


class Report:
    """One JSON body that a page posted to the report endpoint."""

    def __init__(self, scheme, host, path, headers, body):
        self.scheme = scheme
        self.host = host
        self.path = path
        self.headers = headers
        self.body = body

    @property
    def kind(self):
        return self.body.get("kind") if isinstance(self.body, dict) else None

    def __repr__(self):
        return f"Report({self.scheme}://{self.host}{self.path} {self.body!r})"


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "LumeraFixture/1"
    # Set after CONNECT: the host whose TLS tunnel this connection now carries.
    tunnel_host = None

    def log_message(self, format, *args):
        # Requests go to the server's own log instead of the test's standard error.
        pass

    def finish(self):
        try:
            super().finish()
        finally:
            if self.tunnel_host is not None:
                # The TLS layer is this handler's own; the server closes only the raw socket.
                self.connection.close()

    # Proxy and origin requests ------------------------------------------------------

    def do_CONNECT(self):
        host, _, port = self.path.rpartition(":")
        fixture = self.server.fixture
        if host in fixture.unreachable_hosts():
            self._drop("https", host, "")
            return
        if self.tunnel_host is not None or port != "443" or host not in fixture.hosts:
            fixture.log_request(self.command, "https", host or self.path, "", 502, self.headers)
            self._send(*_plain(502, f"The fixture server does not serve {self.path}.\n", close=True))
            return
        self.send_response(200, "Connection established")
        self.end_headers()
        self.wfile.flush()
        try:
            tls = fixture.tls_context.wrap_socket(self.connection, server_side=True)
        except (ssl.SSLError, OSError):
            # Logged as 525 ("TLS handshake failed"): typically the client refused the certificate.
            fixture.log_request(self.command, "https", host, "", 525, self.headers)
            self.close_connection = True
            return
        # From here on the same handler reads requests from inside the tunnel.
        self.connection = tls
        self.rfile = tls.makefile("rb", self.rbufsize)
        self.wfile = tls.makefile("wb", 0)
        self.tunnel_host = host
        self.close_connection = False

    def do_GET(self):
        self._serve()

    def do_HEAD(self):
        self._serve()

    def do_POST(self):
        self._serve()

    def do_OPTIONS(self):
        self._serve()

    def _target(self):
        """The scheme, host and path that this request asks for, or None when it is unusable."""
        if self.tunnel_host is not None:
            return "https", self.tunnel_host, self.path
        if self.path.startswith("http://"):
            parts = urllib.parse.urlsplit(self.path)
            path = parts.path or "/"
            if parts.query:
                path += "?" + parts.query
            return "http", (parts.hostname or ""), path
        if self.path.startswith("/"):
            # A direct request (not through the proxy): the Host header names the site.
            host = (self.headers.get("Host") or "").split(":")[0]
            return "http", host, self.path
        return None

    def _serve(self):
        body = self._read_body()
        target = self._target()
        fixture = self.server.fixture
        if target is None:
            scheme, host, path = "", "", self.path
            answer = _plain(400, f"Unusable request target {self.path}.\n", close=True)
        else:
            scheme, host, path = target
            route = urllib.parse.urlsplit(path).path
            if host in fixture.unreachable_hosts():
                self._drop(scheme, host, path)
                return
            if host not in fixture.hosts:
                answer = _plain(502, f"The fixture server does not serve {host}.\n")
            elif route == REPORT_PATH:
                answer = self._take_report(scheme, host, path, body)
            elif route == DRIVER_PATH:
                answer = self._driver_answer()
            elif route == COMMAND_PATH:
                answer = self._command_answer(path)
            else:
                answer = self._file_answer(host, route)
        # Logged before the answer goes out, so that a client holding the answer finds the
        # request in the log.
        fixture.log_request(self.command, scheme, host, path, answer[0], self.headers)
        self._send(*answer)

    def _read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            chunks = []
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    # Trailer lines end at the first empty line.
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return b"".join(chunks)
                chunks.append(self.rfile.read(size))
                self.rfile.readline()
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    # Answers: (status, body bytes, header pairs, whether to close the connection) ------

    def _take_report(self, scheme, host, path, body):
        if self.command == "OPTIONS":
            return 204, b"", [("Access-Control-Allow-Methods", "POST"),
                              ("Access-Control-Allow-Headers", "Content-Type")], False
        if self.command != "POST":
            return _plain(405, "Reports are posted.\n")
        try:
            parsed = json.loads(body.decode("utf-8"))
        except (UnicodeDecodeError, json.JSONDecodeError) as error:
            return _plain(400, f"A report is one JSON document: {error}\n")
        headers = {name.lower(): value for name, value in self.headers.items()}
        self.server.fixture.add_report(Report(scheme, host, path, headers, parsed))
        return 204, b"", [], False

    def _driver_answer(self):
        with open(DRIVER_FILE, "rb") as script:
            return 200, script.read(), [("Content-Type", content_type_for(DRIVER_FILE))], False

    def _command_answer(self, path):
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(path).query)
        page = (query.get("page") or [""])[0]
        try:
            after = int((query.get("after") or ["0"])[0])
        except ValueError:
            return _plain(400, "`after` is the number of the last command the page ran.\n")
        command = self.server.fixture.next_command(page, after, COMMAND_POLL_SECONDS)
        if command is None:
            return 204, b"", [], False
        return 200, json.dumps(command).encode("utf-8"), [("Content-Type", "application/json")], False

    def _file_answer(self, host, route):
        fixture = self.server.fixture
        relative = posixpath.normpath(urllib.parse.unquote(route))
        if route.endswith("/"):
            relative = posixpath.join(relative, "index.html")
        relative = relative.lstrip("/")
        if relative.startswith("..") or "\x00" in relative:
            return _plain(400, f"Path {route} leaves the fixture folder.\n")
        file_path = os.path.join(fixture.folder, host, relative)
        if os.path.isdir(file_path):
            file_path = os.path.join(file_path, "index.html")
        if not os.path.isfile(file_path) or file_path.endswith(".headers"):
            return _plain(404, f"No fixture file for {host}{route}.\n")
        status, extra = read_sidecar_headers(file_path)
        delay = [float(value) for name, value in extra if name.lower() == "delay"]
        extra = [(name, value) for name, value in extra if name.lower() != "delay"]
        if delay:
            time.sleep(delay[0])
        with open(file_path, "rb") as content:
            data = content.read()
        return status or 200, data, [("Content-Type", content_type_for(file_path))] + extra, False

    def _drop(self, scheme, host, path):
        """Closes the connection without a word."""
        self.server.fixture.log_request(self.command, scheme, host, path, 0, self.headers)
        self.close_connection = True

    def _send(self, status, data, headers, close=False):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        if close:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)
        self.wfile.flush()


def _plain(status, text, close=False):
    return status, text.encode("utf-8"), [("Content-Type", "text/plain; charset=utf-8")], close


class _ThreadingServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # A client that drops a connection midway is normal for a browser.
        pass


class FixtureServer:
    """The proxy and the fixture site behind it. Use it as a context manager or call
    `start` and `stop`."""

    def __init__(self, folder, work_folder, hosts=FIXTURE_HOSTS, port=0):
        self._requested_port = port
        self.folder = os.path.abspath(folder)
        self.hosts = frozenset(hosts)
        self.certificate, self.key = make_test_certificate(work_folder, sorted(self.hosts))
        self.tls_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.tls_context.load_cert_chain(self.certificate, self.key)
        self.tls_context.set_alpn_protocols(["http/1.1"])
        self._changed = threading.Condition()
        self._reports = []
        self._requests = []
        # Scripts for page drivers: dicts with `id` (rising across all pages), `page`, `script`.
        self._commands = []
        self._stopping = False
        self._unreachable = frozenset()
        self._httpd = None
        self._thread = None

    @property
    def port(self):
        return self._httpd.server_address[1]

    @property
    def proxy_url(self):
        return f"http://127.0.0.1:{self.port}"

    def start(self):
        self._httpd = _ThreadingServer(("127.0.0.1", self._requested_port), _Handler)
        self._httpd.fixture = self
        self._thread = threading.Thread(target=self._httpd.serve_forever, name="fixture-server", daemon=True)
        self._thread.start()
        return self

    def stop(self):
        if self._httpd is None:
            return
        with self._changed:
            # Drivers waiting for a command are let go at once.
            self._stopping = True
            self._changed.notify_all()
        self._httpd.shutdown()
        self._httpd.server_close()
        self._thread.join(timeout=5)
        self._httpd = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    # Records ---------------------------------------------------------------------------

    def add_report(self, report):
        with self._changed:
            self._reports.append(report)
            self._changed.notify_all()

    def log_request(self, method, scheme, host, path, status, headers):
        entry = {
            "time": time.time(),
            "method": method,
            "url": f"{scheme}://{host}{path}",
            "scheme": scheme,
            "host": host,
            "path": path,
            "status": status,
            "user_agent": headers.get("User-Agent", ""),
            "cookie": headers.get("Cookie", ""),
        }
        with self._changed:
            self._requests.append(entry)
            self._changed.notify_all()

    def set_unreachable(self, hosts):
        """From now on the server leaves requests for `hosts` unanswered (none: answers all)."""
        with self._changed:
            self._unreachable = frozenset(hosts)

    def unreachable_hosts(self):
        with self._changed:
            return self._unreachable

    def reports(self):
        with self._changed:
            return list(self._reports)

    def requests(self):
        with self._changed:
            return list(self._requests)

    def send_command(self, page, script):
        """Queues a script for the page driver named `page` and gives the command's number.

        The driver runs it as the body of an async function and reports the outcome as a
        report of kind "result" with the same `page` and `command` members.
        """
        with self._changed:
            number = len(self._commands) + 1
            self._commands.append({"id": number, "page": page, "script": script})
            self._changed.notify_all()
            return number

    def next_command(self, page, after, timeout):
        """The page's first command numbered above `after`, waiting up to `timeout` seconds.

        A command stays queued after it is handed out: a driver whose request was cut off
        (its page started a navigation) asks again with the same `after` and gets it again.
        """
        def find():
            return next((c for c in self._commands if c["page"] == page and c["id"] > after), None)
        deadline = time.monotonic() + timeout
        with self._changed:
            while not self._stopping:
                found = find()
                remaining = deadline - time.monotonic()
                if found is not None or remaining <= 0:
                    return found
                self._changed.wait(remaining)
        return None

    def clear(self):
        """Forgets every report and request so far, e.g. before restarting the program."""
        with self._changed:
            self._reports.clear()
            self._requests.clear()

    def wait_report(self, match=None, timeout=30.0, **fields):
        """Waits for the first report that matches and returns it.

        `match` is a function of a Report; each keyword names a member of the report's
        body and the value it must have (e.g. `kind="start"`), or `host=` for the host
        that received it. Raises TimeoutError, listing what did arrive, when none matches.
        """
        def matches(report):
            for name, wanted in fields.items():
                if name == "host":
                    if report.host != wanted:
                        return False
                elif not isinstance(report.body, dict) or report.body.get(name) != wanted:
                    return False
            return match is None or match(report)

        return self._wait(lambda: next((r for r in self._reports if matches(r)), None), timeout,
                          lambda: f"no matching report {fields or ''} within {timeout} s; "
                                  f"reports: {self._reports!r}; requests: "
                                  f"{[(r['method'], r['url'], r['status']) for r in self._requests]!r}")

    def wait_request(self, match, timeout=30.0):
        """Waits for the first logged request (a dict) for which `match` is true."""
        return self._wait(lambda: next((r for r in self._requests if match(r)), None), timeout,
                          lambda: f"no matching request within {timeout} s; requests: "
                                  f"{[(r['method'], r['url'], r['status']) for r in self._requests]!r}")

    def _wait(self, find, timeout, describe):
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                found = find()
                if found is not None:
                    return found
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    raise TimeoutError(describe())
                self._changed.wait(remaining)


def main():
    """Serves a fixture folder by hand, e.g. to try it with curl, until interrupted."""
    import argparse
    import tempfile

    parser = argparse.ArgumentParser(description=main.__doc__)
    parser.add_argument("folder", help="the fixture folder, laid out as <folder>/<host>/<path>")
    parser.add_argument("--port", type=int, default=0, help="the proxy port (default: a free one)")
    arguments = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="lumera-fixture-") as work:
        with FixtureServer(arguments.folder, work, port=arguments.port) as server:
            print(f"proxy {server.proxy_url}  certificate {server.certificate}", flush=True)
            try:
                threading.Event().wait()
            except KeyboardInterrupt:
                pass
            for report in server.reports():
                print(report)


if __name__ == "__main__":
    main()
