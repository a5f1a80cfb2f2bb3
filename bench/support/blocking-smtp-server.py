#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A second local mail server for the mail benchmark. It takes the command line of
tests/net/smtp-server.py (its own parser) and writes the same message files (without the
command log), but serves one connection at a time on blocking sockets, its TLS in the ssl module's C library
from end to end, as in mail servers written in C. The tests' server spends far more per
command (asyncio, and its TLS protocol written in Python) than this one; with this one,
what a secure message takes more than a plain one is TLS itself, close to what a fast
server costs.

usage: blocking-smtp-server.py OUTDIR USER PASSWORD [--auth-required] [--port N]
                               [--tls none|starttls|tls --cert CERT --key KEY]
"""
import base64
import importlib.util
import itertools
import os
import socket
import ssl


class Connection:
    def __init__(self, sock):
        self.sock = sock
        self.buffer = b""

    def line(self):
        while b"\r\n" not in self.buffer:
            data = self.sock.recv(65536)
            if not data:
                raise ConnectionError("closed")
            self.buffer += data
        line, self.buffer = self.buffer.split(b"\r\n", 1)
        return line

    def send(self, text):
        self.sock.sendall(text.encode())


def serve(sock, args, context, numbers):
    """One connection; the messages are numbered from numbers."""
    secure = args.tls == "tls"
    conn = Connection(context.wrap_socket(sock, server_side=True) if secure else sock)
    conn.send("220 mail.kestrelon.test ESMTP\r\n")
    login, mail_from, rcpts = None, None, []
    while True:
        verb, _, arg = conn.line().decode("utf-8", "replace").partition(" ")
        verb = verb.upper()
        needs_tls = args.tls == "starttls" and not secure
        if verb == "EHLO":
            lines = ["mail.kestrelon.test", "8BITMIME", "STARTTLS" if needs_tls else "AUTH LOGIN"]
            conn.send("".join(f"250-{text}\r\n" for text in lines[:-1]) + f"250 {lines[-1]}\r\n")
        elif verb == "STARTTLS" and needs_tls:
            conn.send("220 Ready to start TLS\r\n")
            conn = Connection(context.wrap_socket(conn.sock, server_side=True))
            secure, login, mail_from, rcpts = True, None, None, []
        elif verb == "QUIT":
            conn.send("221 Bye\r\n")
            return
        elif verb == "NOOP":
            conn.send("250 OK\r\n")
        elif needs_tls:
            conn.send("530 5.7.0 Must issue a STARTTLS command first\r\n")
        elif verb == "AUTH" and arg.upper() == "LOGIN":
            conn.send("334 VXNlcm5hbWU6\r\n")
            user = base64.b64decode(conn.line())
            conn.send("334 UGFzc3dvcmQ6\r\n")
            password = base64.b64decode(conn.line())
            if user == args.user.encode() and password == args.password.encode():
                login = user.decode()
                conn.send("235 2.7.0 Authentication successful\r\n")
            else:
                conn.send("535 5.7.8 Authentication credentials invalid\r\n")
        elif verb in ("MAIL", "RCPT", "DATA") and args.auth_required and login is None:
            conn.send("530 5.7.0 Authentication required\r\n")
        elif verb == "MAIL":
            mail_from, rcpts = arg.partition(":")[2].strip("<> "), []
            conn.send("250 OK\r\n")
        elif verb == "RCPT":
            rcpts.append(arg.partition(":")[2].strip("<> "))
            conn.send("250 OK\r\n")
        elif verb == "DATA":
            conn.send("354 End data with <CR><LF>.<CR><LF>\r\n")
            content = []
            while (line := conn.line()) != b".":
                content.append(line[1:] if line.startswith(b"..") else line)
            number = next(numbers)
            tls = "no" if not secure else "resumed" if conn.sock.session_reused else "yes"
            head = [f"auth: {login or '-'}", f"tls: {tls}", f"from: {mail_from}"] + [f"to: {r}" for r in rcpts]
            path = os.path.join(args.outdir, f"{number}.txt")
            with open(path + ".tmp", "wb") as f:
                f.write(("\n".join(head) + "\n\n").encode())
                f.write(b"\r\n".join(content) + b"\r\n")
            os.rename(path + ".tmp", path)
            conn.send("250 2.0.0 Message accepted\r\n")
        else:
            conn.send("500 Error: command not recognized\r\n")


def tests_server():
    """The tests' server script as a module: its command line and TLS context are ours."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../tests/net/smtp-server.py")
    spec = importlib.util.spec_from_file_location("tests_smtp_server", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def main():
    tests = tests_server()
    args = tests.parse_args()
    context = tests.tls_context(args)
    listener = socket.create_server(("127.0.0.1", args.port))
    print(listener.getsockname()[1], flush=True)
    numbers = itertools.count(1)
    while True:
        sock, _ = listener.accept()
        # As asyncio does for the tests' server: each reply goes out when written, not
        # after the client acknowledged the last one.
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        try:
            serve(sock, args, context, numbers)
        except (OSError, ssl.SSLError, ValueError, ConnectionError):
            pass
        finally:
            sock.close()


if __name__ == "__main__":
    main()
