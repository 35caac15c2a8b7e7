#!/usr/bin/env python3
"""A loopback HTTP server for the app's end-to-end tests: answers every POST with 204
and appends "<path> <body>" as one line to the log file; prints its port first.
   record_posts.py <log file>
   record_posts.py --decode <log file>   prints each decoded "entry=" record, one a line"""
import http.server
import sys
import urllib.parse


def decode(log):
    with open(log, encoding="utf-8") as lines:
        for line in lines:
            _, _, body = line.rstrip("\n").partition(" ")
            body = urllib.parse.unquote(body)   # the log holds each body on one line
            for field in body.split("\n", 1)[-1].split("&"):
                if field.startswith("entry="):
                    print(urllib.parse.unquote(field[6:]))


class Recorder(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0))).decode("utf-8")
        with open(sys.argv[1], "a", encoding="utf-8") as log:
            log.write(self.path + " " + urllib.parse.quote(body, safe="") + "\n")
        self.send_response(204)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, *args):
        pass


if __name__ == "__main__":
    if sys.argv[1] == "--decode":
        decode(sys.argv[2])
    else:
        server = http.server.HTTPServer(("127.0.0.1", 0), Recorder)
        print(server.server_address[1], flush=True)
        server.serve_forever()
