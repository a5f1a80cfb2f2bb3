#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A real SMTP server for the mail tests: listens on 127.0.0.1, takes AUTH LOGIN for one
user, and writes each message it accepts to OUTDIR/<n>.txt: the login, whether it came
over TLS ("yes", "no", or "resumed" in a session the client resumed), the envelope, an
empty line, then the message as it arrived. Every command line it receives is appended
to OUTDIR/commands.txt. Prints its port once it listens, and runs until it is killed.

--tls none: plain only, AUTH without TLS. starttls: offers STARTTLS and takes nothing
but EHLO, STARTTLS, NOOP and QUIT before it. tls: TLS from the first byte. CERT and KEY
are the server's certificate and key for the two TLS modes.

usage: smtp-server.py OUTDIR USER PASSWORD [--auth-required] [--port N]
                      [--tls none|starttls|tls --cert CERT --key KEY]
"""
import argparse
import asyncio
import itertools
import logging
import os
import ssl

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def parse_args():
    """The command line above (the benchmark's second server takes the same)."""
    parser = argparse.ArgumentParser()
    parser.add_argument("outdir")
    parser.add_argument("user")
    parser.add_argument("password")
    parser.add_argument("--auth-required", action="store_true")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--tls", choices=["none", "starttls", "tls"], default="none")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    return parser.parse_args()


def tls_context(args):
    """The server's TLS context for --tls starttls or tls; None for none."""
    if args.tls == "none":
        return None
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)
    return context


def main():
    args = parse_args()
    numbers = itertools.count(1)

    class CommandLog(logging.Handler):
        def emit(self, record):
            if record.msg == "%r >> %r":
                with open(os.path.join(args.outdir, "commands.txt"), "ab") as f:
                    f.write(record.args[1] + b"\n")

    mail_log = logging.getLogger("mail.log")
    mail_log.setLevel(logging.INFO)
    mail_log.addHandler(CommandLog())
    mail_log.propagate = False

    context = tls_context(args)

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (mechanism == "LOGIN" and isinstance(auth_data, LoginPassword)
              and auth_data.login == args.user.encode() and auth_data.password == args.password.encode())
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

    class Handler:
        async def handle_DATA(self, server, session, envelope):
            login = session.auth_data.login.decode() if session.authenticated else "-"
            ssl_object = server.transport.get_extra_info("ssl_object")
            tls = "no" if not ssl_object else "resumed" if ssl_object.session_reused else "yes"
            lines = [f"auth: {login}", f"tls: {tls}", f"from: {envelope.mail_from}"]
            lines += [f"to: {rcpt}" for rcpt in envelope.rcpt_tos]
            path = os.path.join(args.outdir, f"{next(numbers)}.txt")
            with open(path + ".tmp", "wb") as f:
                f.write(("\n".join(lines) + "\n\n").encode())
                f.write(envelope.original_content)
            os.rename(path + ".tmp", path)
            return "250 2.0.0 Message accepted"

    def factory():
        if args.tls == "starttls":
            return SMTP(Handler(), hostname="mail.kestrelon.test", authenticator=authenticate,
                        auth_required=args.auth_required, tls_context=context, require_starttls=True)
        return SMTP(Handler(), hostname="mail.kestrelon.test", authenticator=authenticate,
                    auth_required=args.auth_required, auth_require_tls=False)

    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(loop.create_server(
        factory, "127.0.0.1", args.port, ssl=context if args.tls == "tls" else None))
    print(server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


if __name__ == "__main__":
    main()
