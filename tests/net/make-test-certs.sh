#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the mail tests' certificates in DIR: a certificate authority (ca.pem), a server
# certificate for localhost that it signed (server.pem, server.key), and a self-signed
# one for localhost (self.pem, self.key). P-256 keys, valid for two days. hashed/ holds
# the authority under its hashed name, as the system's certificate folder does.
set -eu
cd "$1"
key="-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
openssl req -x509 $key -keyout ca.key -out ca.pem -days 2 -subj "/CN=Kestrelon Test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req $key -keyout server.key -out server.csr -subj "/CN=localhost" 2>/dev/null
printf 'subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile server.ext \
  -out server.pem 2>/dev/null
openssl req -x509 $key -keyout self.key -out self.pem -days 2 -subj "/CN=localhost" \
  -addext "subjectAltName=DNS:localhost" 2>/dev/null
mkdir hashed
cp ca.pem hashed/
openssl rehash hashed
