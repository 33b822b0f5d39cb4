"""The fixture server on its own: what it serves through its proxy, what it refuses, and
how reports reach the test. The end-to-end tests rely on each of these."""

import http.client
import json
import os
import ssl
import tempfile
import unittest

from fixture_server import FixtureServer

PAGES = {
    "m.facebook.com/index.html": "<p>home</p>",
    "m.facebook.com/sub/index.html": "<p>sub</p>",
    "m.facebook.com/style.css": "p {}",
    "m.facebook.com/go.html": "moved",
    "m.facebook.com/go.html.headers": "# a redirect\nStatus: 302\nLocation: https://www.facebook.com/\n",
    "www.facebook.com/index.html": "<p>desktop</p>",
    "secret.txt": "outside every host folder",
}


class FixtureServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="lumera-fixture-test-")
        folder = os.path.join(cls.work.name, "sites")
        for relative, text in PAGES.items():
            path = os.path.join(folder, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as file:
                file.write(text)
        cls.server = FixtureServer(folder, cls.work.name).start()
        cls.tls = ssl.create_default_context(cafile=cls.server.certificate)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.work.cleanup()

    def setUp(self):
        self.server.clear()

    def tunnel(self, host):
        connection = http.client.HTTPSConnection("127.0.0.1", self.server.port, context=self.tls, timeout=10)
        connection.set_tunnel(host, 443)
        self.addCleanup(connection.close)
        return connection

    def plain_proxy(self):
        connection = http.client.HTTPConnection("127.0.0.1", self.server.port, timeout=10)
        self.addCleanup(connection.close)
        return connection

    def fetch(self, connection, method, target, body=None, headers=None):
        connection.request(method, target, body=body, headers=headers or {})
        response = connection.getresponse()
        return response.status, dict(response.getheaders()), response.read()

    def test_serves_fixture_files_over_https(self):
        cases = [
            ("m.facebook.com", "/", 200, "text/html; charset=utf-8", b"<p>home</p>"),
            ("m.facebook.com", "/sub/", 200, "text/html; charset=utf-8", b"<p>sub</p>"),
            ("m.facebook.com", "/sub", 200, "text/html; charset=utf-8", b"<p>sub</p>"),
            ("m.facebook.com", "/style.css?v=1", 200, "text/css; charset=utf-8", b"p {}"),
            ("www.facebook.com", "/", 200, "text/html; charset=utf-8", b"<p>desktop</p>"),
        ]
        for host, path, status, content_type, body in cases:
            with self.subTest(host=host, path=path):
                got_status, headers, got_body = self.fetch(self.tunnel(host), "GET", path)
                self.assertEqual((got_status, headers["Content-Type"], got_body), (status, content_type, body))

    def test_refuses_what_it_does_not_serve(self):
        cases = [
            ("missing file", "m.facebook.com", "/nothing.html", 404),
            ("fixture host without a folder", "web.facebook.com", "/", 404),
            ("path climbing out of the host folder", "m.facebook.com", "/../secret.txt", 404),
            ("encoded climb", "m.facebook.com", "/%2e%2e/secret.txt", 404),
            ("sidecar file itself", "m.facebook.com", "/go.html.headers", 404),
        ]
        for label, host, path, status in cases:
            with self.subTest(label):
                got_status, _, body = self.fetch(self.tunnel(host), "GET", path)
                self.assertEqual(got_status, status)
                self.assertNotIn(b"outside every host folder", body)

    def test_unknown_hosts_get_502_and_no_connection(self):
        with self.assertRaisesRegex(OSError, "502"):
            self.fetch(self.tunnel("example.com"), "GET", "/")
        status, _, body = self.fetch(self.plain_proxy(), "GET", "http://example.com/")
        self.assertEqual(status, 502)
        self.assertIn(b"example.com", body)
        self.assertEqual({(r["host"], r["status"]) for r in self.server.requests()}, {("example.com", 502)})

    def test_unreachable_hosts_get_no_answer_until_they_are_back(self):
        self.server.set_unreachable({"m.facebook.com"})
        try:
            with self.assertRaises(OSError):
                self.fetch(self.tunnel("m.facebook.com"), "GET", "/")
            with self.assertRaises(OSError):
                self.fetch(self.plain_proxy(), "GET", "http://m.facebook.com/")
            status, _, _ = self.fetch(self.tunnel("www.facebook.com"), "GET", "/")
            self.assertEqual(status, 200, "other hosts still answer")
        finally:
            self.server.set_unreachable(())
        status, _, body = self.fetch(self.tunnel("m.facebook.com"), "GET", "/")
        self.assertEqual((status, body), (200, b"<p>home</p>"))
        self.assertEqual([r["status"] for r in self.server.requests() if r["host"] == "m.facebook.com"],
                         [0, 0, 200])

    def test_plain_http_in_absolute_form(self):
        status, _, body = self.fetch(self.plain_proxy(), "GET", "http://m.facebook.com/sub/")
        self.assertEqual((status, body), (200, b"<p>sub</p>"))
        self.assertEqual(self.server.requests()[-1]["url"], "http://m.facebook.com/sub/")

    def test_sidecar_sets_status_and_headers(self):
        status, headers, _ = self.fetch(self.tunnel("m.facebook.com"), "GET", "/go.html")
        self.assertEqual((status, headers.get("Location")), (302, "https://www.facebook.com/"))

    def test_one_tunnel_carries_many_requests(self):
        connection = self.tunnel("m.facebook.com")
        for path in ("/", "/style.css", "/sub/"):
            self.assertEqual(self.fetch(connection, "GET", path)[0], 200)
        self.assertEqual(len(self.server.requests()), 3)

    def test_reports_reach_the_test(self):
        connection = self.tunnel("www.facebook.com")
        body = json.dumps({"kind": "probe", "value": 7})
        status, _, _ = self.fetch(connection, "POST", "/__lumera/report", body,
                                  {"Content-Type": "application/json", "User-Agent": "probe-agent"})
        self.assertEqual(status, 204)

        chunks = [b'{"kind": "chunk', b'ed"}']
        connection.putrequest("POST", "/__lumera/report")
        connection.putheader("Transfer-Encoding", "chunked")
        connection.endheaders()
        for chunk in chunks:
            connection.send(b"%x\r\n%s\r\n" % (len(chunk), chunk))
        connection.send(b"0\r\n\r\n")
        response = connection.getresponse()
        response.read()
        self.assertEqual(response.status, 204)

        report = self.server.wait_report(kind="probe", host="www.facebook.com", timeout=5)
        self.assertEqual((report.body["value"], report.headers["user-agent"]), (7, "probe-agent"))
        self.assertEqual(self.server.wait_report(kind="chunked", timeout=5).host, "www.facebook.com")
        self.assertEqual(self.server.wait_report(match=lambda r: r.body.get("value") == 7, timeout=5), report)

    def test_bad_report_is_refused_and_waiting_times_out(self):
        status, _, _ = self.fetch(self.tunnel("m.facebook.com"), "POST", "/__lumera/report", "not json")
        self.assertEqual(status, 400)
        with self.assertRaisesRegex(TimeoutError, "no matching report"):
            self.server.wait_report(kind="never", timeout=0.2)


if __name__ == "__main__":
    unittest.main()
