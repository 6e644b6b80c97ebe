#!/usr/bin/env node
// Runs the HTTP part of the storage emulator of the pinned firebase-tools without its rules
// engine, which needs a Java download this machine cannot make. A stand-in allows every request
// that carries a token, so storage rules are NOT enforced locally.
//
//   node storage_emulator.js [--host 127.0.0.1] [--port 9199] [--project demo-meridale]
//                            [--import DIR]
//
// --import loads what an earlier run exported (POST /internal/export {"path": DIR}) before the
// emulator reports itself ready.
//
// Prints "storage emulator ready on HOST:PORT" when it listens; stops on SIGTERM or SIGINT.
"use strict";

const path = require("path");

function option(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const host = option("host", "127.0.0.1");
const port = Number(option("port", "9199"));
const projectId = option("project", "demo-meridale");
const importDir = option("import", "");
if (!Number.isInteger(port) || port <= 0 || port > 65535) {
  console.error(`invalid port: ${option("port")}`);
  process.exit(2);
}

// firebase-tools internals: this relies on the pinned version in package-lock.json.
const lib = path.join(__dirname, "node_modules", "firebase-tools", "lib", "emulator");
const { StorageEmulator } = require(path.join(lib, "storage"));
const { EmulatorRegistry } = require(path.join(lib, "registry"));

const noIssues = { exist: () => false, all: [] };
const tokenGate = {
  verify: async (request) => ({ permitted: Boolean(request.token), issues: noIssues }),
};

class LocalStorageEmulator extends StorageEmulator {
  constructor(args) {
    super(args);
    this._rulesRuntime = { start: async () => {}, stop: async () => {} };
  }
  createRulesManager() {
    return { start: async () => noIssues, stop: async () => {}, getRuleset: () => tokenGate };
  }
}

async function main() {
  const emulator = new LocalStorageEmulator({ host, port, projectId, auto_download: false });
  await EmulatorRegistry.start(emulator);
  if (importDir) {
    emulator.storageLayer.import(path.resolve(importDir), { initiatedBy: "start" });
    console.log(`storage emulator imported ${importDir}`);
  }
  console.log(`storage emulator ready on ${host}:${port}`);
  let stopping = false;
  const stop = async () => {
    if (stopping) return;
    stopping = true;
    try {
      await EmulatorRegistry.stop(emulator.getName());
    } finally {
      process.exit(0);
    }
  };
  process.on("SIGTERM", stop);
  process.on("SIGINT", stop);
}

main().catch((error) => {
  console.error(error && error.stack ? error.stack : String(error));
  process.exit(1);
});
