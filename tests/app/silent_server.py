#!/usr/bin/env python3
"""A loopback HTTP server that accepts every connection, reads what it is sent and never
answers: a content server that has stopped responding. Prints its port, then one line
"request" per connection to the file named as its argument.
    silent_server.py <log file>"""
import socket
import sys
import threading

log = open(sys.argv[1], "a", buffering=1)
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(16)
print(listener.getsockname()[1], flush=True)
held = []


def hold(peer):
    log.write("request\n")
    try:
        while peer.recv(65536):
            pass
    except OSError:
        pass


while True:
    peer, _ = listener.accept()
    held.append(peer)
    threading.Thread(target=hold, args=(peer,), daemon=True).start()
