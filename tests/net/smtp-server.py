#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A real SMTP server for the mail tests: listens on 127.0.0.1, takes AUTH LOGIN without
TLS for one user, and writes each message it accepts to OUTDIR/<n>.txt: the login,
the envelope, an empty line, then the message as it arrived. Prints its port once it
listens, and runs until it is killed.

usage: smtp-server.py OUTDIR USER PASSWORD [--auth-required] [--port N]
"""
import argparse
import asyncio
import itertools
import os

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("outdir")
    parser.add_argument("user")
    parser.add_argument("password")
    parser.add_argument("--auth-required", action="store_true")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    numbers = itertools.count(1)

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (mechanism == "LOGIN" and isinstance(auth_data, LoginPassword)
              and auth_data.login == args.user.encode() and auth_data.password == args.password.encode())
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

    class Handler:
        async def handle_DATA(self, server, session, envelope):
            login = session.auth_data.login.decode() if session.authenticated else "-"
            lines = [f"auth: {login}", f"from: {envelope.mail_from}"]
            lines += [f"to: {rcpt}" for rcpt in envelope.rcpt_tos]
            path = os.path.join(args.outdir, f"{next(numbers)}.txt")
            with open(path + ".tmp", "wb") as f:
                f.write(("\n".join(lines) + "\n\n").encode())
                f.write(envelope.original_content)
            os.rename(path + ".tmp", path)
            return "250 2.0.0 Message accepted"

    def factory():
        return SMTP(Handler(), hostname="mail.kestrelon.test", authenticator=authenticate,
                    auth_required=args.auth_required, auth_require_tls=False)

    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", args.port))
    print(server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


if __name__ == "__main__":
    main()
