#!/usr/bin/env node
// An in-memory MongoDB-wire test server for the Quorlix tests.
//
// It speaks enough of the wire protocol for libmongoc: the legacy OP_QUERY handshake (hello /
// isMaster) and OP_MSG for every command. Documents live in memory only and keep their BSON types
// (int32, int64, double, decimal128, dates, binaries, ...); filters, sorts and pipelines are
// evaluated by mingo on a plain copy of each document.
//
// Commands: hello/isMaster, ping, buildInfo, listDatabases, listCollections, create, drop,
// dropDatabase, insert, find, getMore, killCursors, count, aggregate, endSessions, saslStart and
// saslContinue (SCRAM-SHA-256), and the test-only qxRecordedCommands, qxFailGetMore, qxHoldGetMore,
// qxReleaseGetMore, qxIgnoreListCollectionsFilter, qxFillBatches, qxBatchBound, qxDelay,
// qxGateGetMore and qxRefuseEndSessions.
//
// Failing reads: {"qxFailGetMore": "<collection>", "times": N} (run on the collection's database)
// makes the next N getMore commands on that collection fail with CursorNotFound, as when a
// server kills a cursor while a client reads it.
//
// Holding reads: {"qxHoldGetMore": "<collection>", "after": N} (run on the collection's database)
// lets the next N getMore commands on that collection through and leaves every later one without
// an answer (the client waits, as for a slow server) until {"qxReleaseGetMore": "<collection>"}
// answers them all and ends the hold. Held getMores are recorded when they arrive, so a test can
// see that a client is waiting.
//
// Slow commands: {"qxDelay": "<collection>", "command": "<name>", "ms": N} (run on the collection's
// database) makes every later command of that name on that collection answer N milliseconds after
// it came (a count that costs as much as a find, as on a server whose count is a scan); the server
// answers other commands meanwhile. "usPerDocument": M adds M microseconds for each document the
// command passes over: a find its skip and its first batch, a getMore its batch, a count its skip
// and the documents it counted (a server that scans what it reads and counts). "ms": 0 without
// "usPerDocument" ends it.
//
// Gated reads: {"qxGateGetMore": "<collection>", "after": N, "command": "<name>"} (run on the
// collection's database) lets the next N getMores on the collection through and makes every later
// one wait until a command of that name on the collection has been answered (a count sent beside
// the read), at the latest 10 seconds; then the gate is open for good (a held getMore is held
// after it). So a test knows the command came before what the read does after the gate.
//
// Listing without filter: {"qxIgnoreListCollectionsFilter": true} (run on a database) makes every
// later listCollections on that database ignore its "filter" and answer with all its collections,
// as some MongoDB-compatible servers do; {"qxIgnoreListCollectionsFilter": false} ends it.
//
// Filled batches: {"qxFillBatches": "<application name>", "maxBsonObjectSize": N,
// "maxMessageSizeBytes": M} makes the server answer the connections whose handshake names that
// application (the connection string's "appname") as a compatible server that fills each reply:
// their handshake tells them the limits N and M (a client refuses a reply larger than M), and
// every batch of their finds, aggregates and getMores holds all the documents its batch size asks
// for, however large (a batch without a batch size ends at N bytes, as a real server's ends at its
// 16 MiB). Small limits show with small documents what documents of megabytes do against 16 MiB /
// 48 MB. Connections made before the switch keep what they were told; "maxBsonObjectSize": 0 ends
// it for later ones.
//
// Batch bounds: {"qxBatchBound": "<collection>", "bytes": N, "documents": M} (run on the
// collection's database; either may be left out) ends every later batch of the collection's
// cursors at N bytes of documents (one document at least), as a server's 16 MiB bound does with
// documents a thousand times larger, and gives a batch that asks for no number M documents at
// most (a server's own batch); both 0 end it.
//
// No endSessions: {"qxRefuseEndSessions": "<application name>"} answers endSessions with "no such
// command" on the connections whose handshake names that application, as servers without
// sessions do; "refuse": false ends it.
//
// Recorded commands: every command the server receives is kept (bulk arrays such as "documents"
// are replaced by their length). A test reads them back with the admin command
//   {"qxRecordedCommands": 1, "collection": "<name>", "db": "<database>"}
// which answers {"commands": [{"db": ..., "name": ..., "command": {...}}, ...], "ok": 1} in the
// order received, restricted to the commands naming that collection (getMore by its "collection"
// field) when "collection" is given, and to those run on that database when "db" is given. A real server answers this command with "no such command",
// so tests can tell whether they talk to this server.
//
// Stored bytes: an inserted document that js-bson would not give back as it came (strings or names
// that are not valid UTF-8, BSON it cannot read) keeps its received bytes, which a reply handing
// out the stored document whole sends (see "Documents kept as received" below).
//
// Usage: node server.js [--port N] [--port-file FILE] [--tls-cert FILE --tls-key FILE]
//   Listens on 127.0.0.1 only; port 0 (the default) picks a free port. The port is printed as
//   "listening <port>" on stdout and written to FILE when given. With a certificate and its key
//   (PEM) it takes TLS connections only.
//   With the environment variables QX_MONGO_SERVER_USER and QX_MONGO_SERVER_PASSWORD set, the
//   server requires SCRAM-SHA-256 authentication of that user (defined in the "admin" database)
//   for every command except the handshake, ping, buildInfo and the SASL steps;
//   QX_MONGO_SERVER_USER2 and QX_MONGO_SERVER_PASSWORD2 add a second user.
'use strict';

const net = require('net');
const fs = require('fs');
const crypto = require('crypto');
const BSON = require('bson');
const mingo = require('mingo');

const { Binary, Long, ObjectId, Int32, Double, Decimal128, Timestamp, EJSON } = BSON;

const OP_REPLY = 1;
const OP_QUERY = 2004;
const OP_MSG = 2013;
const MAX_BSON = 16 * 1024 * 1024;
const MAX_MESSAGE = 48000000;
const DEFAULT_FIRST_BATCH = 101;
const MAX_RECORDS = 200000;

// ---------------------------------------------------------------------------------------------
// Options

function parseArgs(argv) {
  const o = { port: 0, portFile: '', tlsCert: '', tlsKey: '' };
  for (let i = 2; i < argv.length; i++) {
    if (argv[i] === '--port') o.port = Number(argv[++i]);
    else if (argv[i] === '--port-file') o.portFile = argv[++i];
    else if (argv[i] === '--tls-cert') o.tlsCert = argv[++i];
    else if (argv[i] === '--tls-key') o.tlsKey = argv[++i];
    else throw new Error('unknown argument ' + argv[i]);
  }
  return o;
}

const options = parseArgs(process.argv);
// SCRAM-SHA-256 credentials of a user (RFC 5802 / 7677).
function scramCredentials(password) {
  const salt = crypto.randomBytes(28);
  const iterations = 4096;
  const salted = crypto.pbkdf2Sync(Buffer.from(password.normalize('NFKC'), 'utf8'), salt, iterations, 32, 'sha256');
  const hmac = (key, text) => crypto.createHmac('sha256', key).update(text).digest();
  const clientKey = hmac(salted, 'Client Key');
  return {
    salt,
    iterations,
    storedKey: crypto.createHash('sha256').update(clientKey).digest(),
    serverKey: hmac(salted, 'Server Key'),
    hmac,
  };
}

// The users, each defined in one database, as on a server: a client authenticates against that
// database (its authSource) or fails. QX_MONGO_SERVER_USER and QX_MONGO_SERVER_USER2 are users of
// "admin"; QX_MONGO_SERVER_USER3 is one of the database QX_MONGO_SERVER_DB3. Keyed by
// "<database>.<user>".
const users = new Map();
for (const suffix of ['', '2', '3']) {
  const name = process.env['QX_MONGO_SERVER_USER' + suffix] || '';
  const db = process.env['QX_MONGO_SERVER_DB' + suffix] || 'admin';
  if (name !== '') users.set(db + '.' + name, scramCredentials(process.env['QX_MONGO_SERVER_PASSWORD' + suffix] || ''));
}
const authRequired = users.size > 0;
// What an unknown user's exchange goes through, so that it fails only at its proof, as on a server.
const unknownUser = scramCredentials(crypto.randomBytes(16).toString('hex'));

// ---------------------------------------------------------------------------------------------
// Values

function num(v) {
  if (v === undefined || v === null) return undefined;
  if (typeof v === 'number') return v;
  if (typeof v === 'boolean') return v ? 1 : 0;
  if (v instanceof Long) return v.toNumber();
  if (v instanceof Decimal128) return Number(v.toString());
  if (typeof v.valueOf === 'function') {
    const n = v.valueOf();
    if (typeof n === 'number') return n;
  }
  return Number(v);
}

// The plain JavaScript form of a typed value, for mingo: numbers as numbers, ObjectIds and binaries
// as texts (equal values give equal texts), dates as Dates.
function toPlain(v) {
  if (v === null || v === undefined) return v;
  if (typeof v !== 'object') return v;
  if (v instanceof Date) return v;
  if (Array.isArray(v)) return v.map(toPlain);
  switch (v._bsontype) {
    case 'Int32':
    case 'Double':
      return v.valueOf();
    case 'Long':
      return v.toNumber();
    case 'Decimal128':
      return Number(v.toString());
    case 'ObjectId':
      return v.toHexString();
    case 'Binary':
      return Buffer.from(v.buffer).toString('base64');
    case 'Timestamp':
      return v.toNumber();
    case 'BSONRegExp':
      return new RegExp(v.pattern, v.options.replace(/[^gimsuy]/g, ''));
    case 'MinKey':
    case 'MaxKey':
    case 'Code':
    case 'BSONSymbol':
    case 'DBRef':
      return v.toString();
    default:
      break;
  }
  const out = {};
  for (const k of Object.keys(v)) out[k] = toPlain(v[k]);
  return out;
}

function idKey(id) {
  return EJSON.stringify(id === undefined ? null : id, { relaxed: false });
}

function errorReply(code, codeName, errmsg) {
  return { ok: 0, errmsg, code, codeName };
}

class CommandError extends Error {
  constructor(code, codeName, message) {
    super(message);
    this.code = code;
    this.codeName = codeName;
  }
}

function fail(code, codeName, message) {
  throw new CommandError(code, codeName, message);
}

// ---------------------------------------------------------------------------------------------
// Storage: database name -> collection name -> collection

const databases = new Map();
const cursors = new Map();
let nextCursorId = 1;
let nextConnectionId = 1;
const recorded = [];

function getDb(name, create) {
  let db = databases.get(name);
  if (!db && create) {
    db = new Map();
    databases.set(name, db);
  }
  return db;
}

function newCollection(viewOn, pipeline) {
  return { docs: [], plain: [], ids: new Set(), viewOn: viewOn || '', pipeline: pipeline || null, info: { uuid: new BSON.UUID() } };
}

function getCollection(dbName, collName, create) {
  const db = getDb(dbName, create);
  if (!db) return null;
  let c = db.get(collName);
  if (!c && create) {
    c = newCollection();
    db.set(collName, c);
  }
  return c;
}

function checkCollectionName(name, cmd) {
  if (typeof name !== 'string' || name === '')
    fail(73, 'InvalidNamespace', `collection name has invalid type ${typeof name}`);
  if (name.includes('\0') || name.startsWith('.') || name.includes('$'))
    fail(73, 'InvalidNamespace', `Invalid collection name: ${name}`);
  return name;
}

// The stored documents of a collection (not a view) when a command reads all of them in order: a
// server answers such a find or count without looking at every document, and so does this one.
function wholeCollection(dbName, collName, filter, sort, skip, limit) {
  // Only what the query engine would take as "no filter" and "no sort", and whole skip and limit
  // counts it would take as they are: anything else goes to it (with its errors).
  const none = (v) => v === undefined || v === null || (typeof v === 'object' && Object.getPrototypeOf(v) === Object.prototype && !Object.keys(v).length);
  const count = (v) => v === undefined || (Number.isInteger(v) && v >= 0);
  if (!none(filter) || !none(sort) || !count(skip) || !count(limit)) return null;
  const c = getCollection(dbName, collName, false);
  return c && !c.viewOn ? c.docs : null;
}

// Plain documents of a collection or view, each mapped to its typed document.
function sourceDocuments(dbName, collName) {
  const c = getCollection(dbName, collName, false);
  if (!c) return { plain: [], typed: new Map() };
  if (c.viewOn) {
    const src = sourceDocuments(dbName, c.viewOn);
    const out = mingo.aggregate(src.plain, c.pipeline || []);
    return { plain: out, typed: new Map() };
  }
  const typed = new Map();
  for (let i = 0; i < c.plain.length; i++) typed.set(c.plain[i], c.docs[i]);
  return { plain: c.plain, typed };
}

// ---------------------------------------------------------------------------------------------
// Projection on typed documents (plain inclusion / exclusion of dotted paths)

function isSimpleProjection(p) {
  for (const k of Object.keys(p)) {
    const v = p[k];
    if (k.startsWith('$')) return false;
    if (v !== null && typeof v === 'object' && !(v._bsontype === 'Int32' || v._bsontype === 'Double' || v._bsontype === 'Long')) return false;
    if (typeof v === 'string') return false;
  }
  return true;
}

function projectTyped(doc, projection) {
  const keys = Object.keys(projection);
  if (keys.length === 0) return doc;
  let includeId = true;
  const paths = [];
  let inclusion = null;
  for (const k of keys) {
    const on = !!num(projection[k]);
    if (k === '_id') {
      includeId = on;
      continue;
    }
    if (inclusion === null) inclusion = on;
    else if (inclusion !== on) fail(31254, 'Location31254', `Cannot do exclusion on field ${k} in inclusion projection`);
    paths.push(k.split('.'));
  }
  if (inclusion === null) {
    // Only _id was named.
    if (includeId) return doc;
    const out = {};
    for (const k of Object.keys(doc)) if (k !== '_id') out[k] = doc[k];
    return out;
  }
  if (inclusion) {
    const out = {};
    const tree = {};
    for (const p of paths) {
      let t = tree;
      for (let i = 0; i < p.length; i++) {
        if (i === p.length - 1) t[p[i]] = true;
        else t = t[p[i]] = (t[p[i]] === true ? true : t[p[i]] || {});
        if (t === true) break;
      }
    }
    const pick = (src, t) => {
      const o = {};
      for (const k of Object.keys(src)) {
        if (!(k in t)) continue;
        if (t[k] === true) o[k] = src[k];
        else if (src[k] !== null && typeof src[k] === 'object' && !Array.isArray(src[k]) && !src[k]._bsontype && !(src[k] instanceof Date)) o[k] = pick(src[k], t[k]);
      }
      return o;
    };
    if (includeId && doc._id !== undefined) out._id = doc._id;
    Object.assign(out, pick(doc, tree));
    return out;
  }
  const drop = (src, prefix) => {
    const o = {};
    for (const k of Object.keys(src)) {
      const path = prefix.concat([k]);
      if (path.length === 1 && k === '_id' && !includeId) continue;
      if (paths.some((p) => p.length === path.length && p.every((s, i) => s === path[i]))) continue;
      const v = src[k];
      if (v !== null && typeof v === 'object' && !Array.isArray(v) && !v._bsontype && !(v instanceof Date) && paths.some((p) => p.length > path.length))
        o[k] = drop(v, path);
      else o[k] = v;
    }
    return o;
  };
  return drop(doc, []);
}

// ---------------------------------------------------------------------------------------------
// Documents kept as received
//
// A server stores strings and names as the bytes it was sent, valid UTF-8 or not (old drivers did
// not check), and a compatible server may store BSON it does not check at all. js-bson would give
// such documents back changed (U+FFFD in place of the bytes) or not read them, so an inserted
// document that js-bson does not read exactly as it came keeps its bytes under RECEIVED: a reply
// that hands the stored document out whole (a find without projection, a getMore) sends those
// bytes. The query engine sees what js-bson could read of it (nothing of a document it cannot
// read); a projection works on that too.

const RECEIVED = Symbol('received bytes');

function keepReceived(doc, bytes) {
  Object.defineProperty(doc, RECEIVED, { value: Buffer.from(bytes), enumerable: false });
  return doc;
}

// True when a name of the document (at any depth) holds U+FFFD: js-bson reads names without
// checking their UTF-8, putting U+FFFD in place of bytes that are not.
function hasReplacedName(v) {
  if (v === null || typeof v !== 'object' || v._bsontype || v instanceof Date || v instanceof Uint8Array) return false;
  for (const k of Object.keys(v)) if (k.includes('\uFFFD') || hasReplacedName(v[k])) return true;
  return false;
}

// An inserted document as js-bson reads it, keeping its bytes when that is not what was sent.
function receiveDocument(bytes) {
  let doc;
  try {
    doc = BSON.deserialize(bytes, DESERIALIZE);
    if (!hasReplacedName(doc)) return doc;
  } catch (e) {
    if (!(e instanceof BSON.BSONError)) throw e;
    try {
      doc = BSON.deserialize(bytes, { ...DESERIALIZE, validation: { utf8: false } });
    } catch (e2) {
      if (!(e2 instanceof BSON.BSONError)) throw e2;
      doc = {};  // nothing of it can be read
    }
  }
  return keepReceived(doc, bytes);
}

// The BSON of a reply whose documents may keep their received bytes: those documents are written
// as those bytes, everything else as js-bson writes it.
function serializeReply(reply) {
  const batch = reply.cursor && (reply.cursor.firstBatch || reply.cursor.nextBatch);
  if (!Array.isArray(batch) || !batch.some((d) => d && d[RECEIVED])) return BSON.serialize(reply);
  const write = (obj) => {
    const parts = [];
    for (const k of Object.keys(obj)) {
      const v = obj[k];
      const name = Buffer.from(k + '\0', 'utf8');
      if (v && v[RECEIVED]) {
        parts.push(Buffer.from([0x03]), name, v[RECEIVED]);
      } else if (Array.isArray(v) || (v && typeof v === 'object' && Object.getPrototypeOf(v) === Object.prototype)) {
        parts.push(Buffer.from([Array.isArray(v) ? 0x04 : 0x03]), name, write(v));
      } else {
        const one = BSON.serialize({ [k]: v });
        parts.push(one.subarray(4, one.length - 1));  // the element alone
      }
    }
    const body = Buffer.concat(parts);
    const out = Buffer.alloc(body.length + 5);
    out.writeInt32LE(out.length, 0);
    body.copy(out, 4);
    return out;
  };
  return write(reply);
}

// ---------------------------------------------------------------------------------------------
// Cursors

// Up to count documents (count <= 0: no number asked, the namespace's qxBatchBound documents if
// set) from start, within a reply's bytes: MAX_BSON, or the bytes qxBatchBound set for the
// namespace, or for a filled connection (qxFillBatches) the largest document it was told of; a
// filled connection's batch that asks for a number holds them all, however large.
// The BSON size of each document a batch looked at, so that the one that ended a batch (it did not
// fit) is not measured again for the next: a real server reads a document's size from its first
// bytes.
const documentSizes = new WeakMap();

function documentSize(doc) {
  if (doc[RECEIVED]) return doc[RECEIVED].length;
  let size = documentSizes.get(doc);
  if (size === undefined) {
    size = BSON.calculateObjectSize(doc);
    documentSizes.set(doc, size);
  }
  return size;
}

function batchOf(list, start, count, fill, ns, asked = count > 0) {
  const out = [];
  let size = 0;
  let i = start;
  const own = batchBounds.get(ns) || {};
  const bound = own.bytes || (fill ? fill.maxBson : MAX_BSON);
  if (!asked && own.documents) count = own.documents;
  while (i < list.length && (count <= 0 || out.length < count)) {
    const s = documentSize(list[i]);
    if (out.length > 0 && size + s > bound && !(fill && asked)) break;
    out.push(list[i]);
    size += s;
    i++;
  }
  return out;
}

// Opens a cursor over results; returns the reply's cursor document with the first batch. fill:
// the connection's qxFillBatches limits, or null.
function openCursor(ns, results, batchSize, singleBatch, fill = null) {
  const first = batchSize === undefined
    ? batchOf(results, 0, DEFAULT_FIRST_BATCH, fill, ns, false)
    : batchOf(results, 0, batchSize === 0 ? -1 : batchSize, fill, ns);
  const firstBatch = batchSize === 0 ? [] : first;
  const rest = firstBatch.length;
  let id = 0;
  if (!singleBatch && rest < results.length) {
    id = nextCursorId++;
    cursors.set(id, { ns, results, pos: rest, fill });
  }
  return { firstBatch, id: Long.fromNumber(id), ns };
}

// Namespace -> { bytes, documents }: the bytes each batch of its cursors holds at most, and the
// documents of a batch that asks for no number (qxBatchBound).
const batchBounds = new Map();

function cmdBatchBound(dbName, cmd) {
  const ns = `${dbName}.${cmd.qxBatchBound}`;
  const bytes = num(cmd.bytes) || 0;
  const documents = num(cmd.documents) || 0;
  if (bytes > 0 || documents > 0) batchBounds.set(ns, { bytes, documents });
  else batchBounds.delete(ns);
  return { ok: 1 };
}

// "<db>.<collection>.<command name>" -> {ms, usPerDocument}: how long its answers wait (qxDelay).
const delays = new Map();

function cmdDelay(dbName, cmd) {
  const key = `${dbName}.${cmd.qxDelay}.${cmd.command}`;
  const ms = num(cmd.ms) || 0;
  const usPerDocument = num(cmd.usPerDocument) || 0;
  if (ms > 0 || usPerDocument > 0) delays.set(key, { ms, usPerDocument });
  else delays.delete(key);
  return { ok: 1 };
}

// The documents a command passed over by its reply (qxDelay's usPerDocument).
function documentsPassed(name, body, reply) {
  const skip = Math.max(0, num(body.skip) || 0);
  if (name === 'count') return skip + (num(reply.n) || 0);
  const cursor = reply.cursor || {};
  const batch = cursor.firstBatch || cursor.nextBatch || [];
  return (name === 'find' ? skip : 0) + batch.length;
}

// Namespace -> the gate of its getMores (qxGateGetMore): { after, command, waiting: [go, ...], timer }.
const getMoreGates = new Map();
// How long a gated getMore waits at most for the command, so that a client that never sends it is
// answered in the end.
const GATE_MS = 10000;

function cmdGateGetMore(dbName, cmd) {
  const ns = `${dbName}.${cmd.qxGateGetMore}`;
  openGate(ns);
  if (typeof cmd.command === 'string' && cmd.command !== '')
    getMoreGates.set(ns, { after: cmd.after === undefined ? 0 : num(cmd.after), command: cmd.command, waiting: [], timer: null });
  return { ok: 1 };
}

function openGate(ns) {
  const gate = getMoreGates.get(ns);
  if (!gate) return;
  getMoreGates.delete(ns);
  if (gate.timer) clearTimeout(gate.timer);
  for (const go of gate.waiting) go();
}

// True when the getMore waits at the gate: go() carries it on once the gate opens.
function gateGetMore(dbName, cmd, go) {
  if (cmd.getMore === undefined || typeof cmd.collection !== 'string') return false;
  const ns = `${dbName}.${cmd.collection}`;
  const gate = getMoreGates.get(ns);
  if (!gate) return false;
  if (gate.after > 0) {
    gate.after -= 1;
    return false;
  }
  gate.waiting.push(go);
  if (!gate.timer) gate.timer = setTimeout(() => openGate(ns), GATE_MS);
  return true;
}

// The gate a command opens once it is answered, or null.
function gateOpenedBy(dbName, name, cmd) {
  const ns = `${dbName}.${commandCollectionName(name, cmd)}`;
  const gate = getMoreGates.get(ns);
  return gate && gate.command === name ? ns : null;
}

// Application names whose connections get no endSessions (qxRefuseEndSessions).
const refusedEndSessions = new Set();

function cmdRefuseEndSessions(cmd) {
  const app = String(cmd.qxRefuseEndSessions);
  if (cmd.refuse === undefined || num(cmd.refuse)) refusedEndSessions.add(app);
  else refusedEndSessions.delete(app);
  return { ok: 1 };
}

// ---------------------------------------------------------------------------------------------
// Commands

function commandCollectionName(name, cmd) {
  if (name === 'getMore') return cmd.collection;
  const v = cmd[name];
  return typeof v === 'string' ? v : undefined;
}

function record(dbName, name, cmd) {
  const body = {};
  for (const k of Object.keys(cmd)) {
    if (k === 'lsid' || k === '$clusterTime' || k === '$db' || k === '$readPreference') continue;
    const v = cmd[k];
    if ((k === 'documents' || k === 'updates' || k === 'deletes') && Array.isArray(v)) body[k] = v.length;
    else if (k === 'payload' || k === 'speculativeAuthenticate') body[k] = '<hidden>';
    else body[k] = v;
  }
  recorded.push({ db: dbName, name, collection: commandCollectionName(name, cmd), command: body });
  if (recorded.length > MAX_RECORDS) recorded.splice(0, recorded.length - MAX_RECORDS);
}

const noAuthCommands = new Set(['hello', 'ismaster', 'ismaster', 'isMaster', 'buildinfo', 'buildInfo', 'ping', 'saslStart', 'saslContinue', 'endSessions']);

// Application name -> the limits its connections are told; their batches are filled.
const filledApps = new Map();

function cmdFillBatches(cmd) {
  const app = String(cmd.qxFillBatches);
  const maxBson = num(cmd.maxBsonObjectSize) || 0;
  if (maxBson <= 0) filledApps.delete(app);
  else filledApps.set(app, { maxBson, maxMessage: num(cmd.maxMessageSizeBytes) || 3 * maxBson });
  return { ok: 1 };
}

function helloReply(conn, cmd, legacy) {
  // The handshake names the application; later hellos of the connection do not.
  const app = cmd.client && cmd.client.application && cmd.client.application.name;
  if (typeof app === 'string') {
    conn.filled = filledApps.get(app) || null;
    conn.app = app;
  }
  const r = {};
  if (legacy) r.ismaster = true;
  else r.isWritablePrimary = true;
  Object.assign(r, {
    helloOk: true,
    maxBsonObjectSize: conn.filled ? new Int32(conn.filled.maxBson) : MAX_BSON,
    maxMessageSizeBytes: conn.filled ? new Int32(conn.filled.maxMessage) : MAX_MESSAGE,
    maxWriteBatchSize: 100000,
    localTime: new Date(),
    logicalSessionTimeoutMinutes: 30,
    connectionId: conn.id,
    minWireVersion: 0,
    maxWireVersion: 17,
    readOnly: false,
  });
  if (authRequired && typeof cmd.saslSupportedMechs === 'string') {
    const [db, ...name] = cmd.saslSupportedMechs.split('.');
    if (users.has(db + '.' + name.join('.'))) r.saslSupportedMechs = ['SCRAM-SHA-256'];
  }
  r.ok = 1;
  return r;
}

function parseScramAttributes(text) {
  const out = {};
  for (const part of text.split(',')) {
    const i = part.indexOf('=');
    if (i > 0) out[part.slice(0, i)] = part.slice(i + 1);
  }
  return out;
}

function saslStart(conn, dbName, cmd) {
  if (!authRequired) fail(334, 'MechanismUnavailable', 'Authentication is not enabled on this server');
  if (cmd.mechanism !== 'SCRAM-SHA-256')
    fail(334, 'MechanismUnavailable', `Received authentication for mechanism ${cmd.mechanism} which is not enabled`);
  const payload = Buffer.from(cmd.payload.buffer).toString('utf8');
  // gs2 header "n,," then the bare client-first message.
  const m = /^[nyp][^,]*,[^,]*,(.*)$/.exec(payload);
  if (!m) fail(17, 'ProtocolError', 'Invalid SCRAM client-first message');
  const bare = m[1];
  const attrs = parseScramAttributes(bare);
  const user = (attrs.n || '').replace(/=2C/g, ',').replace(/=3D/g, '=');
  const serverNonce = attrs.r + crypto.randomBytes(24).toString('base64');
  const scram = users.get(dbName + '.' + user) || unknownUser;
  const serverFirst = `r=${serverNonce},s=${scram.salt.toString('base64')},i=${scram.iterations}`;
  const options = cmd.options || {};
  conn.sasl = { id: (conn.saslIds = (conn.saslIds || 0) + 1), bare, serverFirst, serverNonce, user, db: dbName, skipEmpty: !!options.skipEmptyExchange, step: 1 };
  return { conversationId: new Int32(conn.sasl.id), done: false, payload: new Binary(Buffer.from(serverFirst)), ok: 1 };
}

function saslContinue(conn, dbName, cmd) {
  const s = conn.sasl;
  if (!s || num(cmd.conversationId) !== s.id) fail(17, 'ProtocolError', 'No SASL session state found');
  const authFailed = () => {
    conn.sasl = null;
    fail(18, 'AuthenticationFailed', 'Authentication failed.');
  };
  if (s.step === 2) {
    conn.sasl = null;
    return { conversationId: new Int32(s.id), done: true, payload: new Binary(Buffer.alloc(0)), ok: 1 };
  }
  const text = Buffer.from(cmd.payload.buffer).toString('utf8');
  const attrs = parseScramAttributes(text);
  if (attrs.r !== s.serverNonce || !attrs.p) authFailed();
  const scram = users.get(s.db + '.' + s.user) || unknownUser;
  const withoutProof = text.slice(0, text.lastIndexOf(',p='));
  const authMessage = `${s.bare},${s.serverFirst},${withoutProof}`;
  const clientSignature = scram.hmac(scram.storedKey, authMessage);
  const proof = Buffer.from(attrs.p, 'base64');
  if (proof.length !== clientSignature.length) authFailed();
  const clientKey = Buffer.alloc(proof.length);
  for (let i = 0; i < proof.length; i++) clientKey[i] = proof[i] ^ clientSignature[i];
  const stored = crypto.createHash('sha256').update(clientKey).digest();
  if (!users.has(s.db + '.' + s.user) || !crypto.timingSafeEqual(stored, scram.storedKey)) authFailed();
  conn.authenticated = true;
  const serverSignature = scram.hmac(scram.serverKey, authMessage).toString('base64');
  const payload = new Binary(Buffer.from('v=' + serverSignature));
  if (s.skipEmpty) {
    conn.sasl = null;
    return { conversationId: new Int32(s.id), done: true, payload, ok: 1 };
  }
  s.step = 2;
  return { conversationId: new Int32(s.id), done: false, payload, ok: 1 };
}

function cmdFind(conn, dbName, cmd) {
  const coll = checkCollectionName(cmd.find, cmd);
  const filter = cmd.filter ? toPlain(cmd.filter) : {};
  let results;
  const whole = wholeCollection(dbName, coll, filter, cmd.sort, num(cmd.skip), num(cmd.limit));
  if (whole) {
    const skip = num(cmd.skip) || 0, limit = num(cmd.limit) || 0;
    results = whole.slice(skip, limit ? skip + limit : undefined);
  } else {
    const src = sourceDocuments(dbName, coll);
    let c = mingo.find(src.plain, filter);
    if (cmd.sort && Object.keys(cmd.sort).length) c = c.sort(toPlain(cmd.sort));
    const skip = num(cmd.skip) || 0;
    if (skip < 0) fail(51024, 'Location51024', "BSON field 'skip' value must be >= 0, actual value '" + skip + "'");
    if (skip) c = c.skip(skip);
    let limit = num(cmd.limit) || 0;
    if (limit < 0) fail(51024, 'Location51024', "BSON field 'limit' value must be >= 0, actual value '" + limit + "'");
    if (limit) c = c.limit(limit);
    results = c.all().map((p) => src.typed.get(p) || p);
  }
  if (cmd.projection && Object.keys(cmd.projection).length) {
    const proj = cmd.projection;
    if (isSimpleProjection(proj)) results = results.map((d) => projectTyped(d, proj));
    else results = mingo.find(results.map(toPlain), {}, toPlain(proj)).all();
  }
  const batchSize = cmd.batchSize === undefined ? undefined : num(cmd.batchSize);
  if (batchSize !== undefined && batchSize < 0) fail(51024, 'Location51024', "BSON field 'batchSize' value must be >= 0, actual value '" + batchSize + "'");
  return { cursor: openCursor(`${dbName}.${coll}`, results, batchSize, !!cmd.singleBatch, conn.filled), ok: 1 };
}

const failingGetMores = new Map();  // namespace -> getMore commands still to fail

function cmdFailGetMore(dbName, cmd) {
  const times = cmd.times === undefined ? 1 : num(cmd.times);
  failingGetMores.set(`${dbName}.${cmd.qxFailGetMore}`, times);
  return { ok: 1 };
}

const heldGetMores = new Map();  // namespace -> { after: getMores still let through, waiting: [...] }

function cmdHoldGetMore(dbName, cmd) {
  heldGetMores.set(`${dbName}.${cmd.qxHoldGetMore}`, {
    after: cmd.after === undefined ? 0 : num(cmd.after),
    waiting: [],
  });
  return { ok: 1 };
}

function cmdReleaseGetMore(dbName, cmd) {
  return releaseGetMores(`${dbName}.${cmd.qxReleaseGetMore}`);
}

function releaseGetMores(ns) {
  const hold = heldGetMores.get(ns);
  heldGetMores.delete(ns);
  const waiting = hold ? hold.waiting : [];
  for (const answer of waiting) answer();
  return { released: new Int32(waiting.length), ok: 1 };
}

// True when the getMore is held: answer() sends its reply once released.
function holdGetMore(dbName, cmd, answer) {
  if (cmd.getMore === undefined || typeof cmd.collection !== 'string') return false;
  const hold = heldGetMores.get(`${dbName}.${cmd.collection}`);
  if (!hold) return false;
  if (hold.after > 0) {
    hold.after -= 1;
    return false;
  }
  hold.waiting.push(answer);
  return true;
}

function cmdGetMore(dbName, cmd) {
  const ns = `${dbName}.${cmd.collection}`;
  const failing = failingGetMores.get(ns) || 0;
  if (failing > 0) {
    failingGetMores.set(ns, failing - 1);
    fail(43, 'CursorNotFound', `cursor id ${num(cmd.getMore)} not found`);
  }
  const id = num(cmd.getMore);
  const c = cursors.get(id);
  if (!c) fail(43, 'CursorNotFound', `cursor id ${id} not found`);
  if (c.ns !== `${dbName}.${cmd.collection}`)
    fail(13, 'Unauthorized', `Requested getMore on namespace '${dbName}.${cmd.collection}', but cursor belongs to a different namespace ${c.ns}`);
  const bs = cmd.batchSize === undefined ? 0 : num(cmd.batchSize);
  const nextBatch = batchOf(c.results, c.pos, bs, c.fill, c.ns);
  c.pos += nextBatch.length;
  let outId = id;
  if (c.pos >= c.results.length) {
    cursors.delete(id);
    outId = 0;
  }
  return { cursor: { nextBatch, id: Long.fromNumber(outId), ns: c.ns }, ok: 1 };
}

function cmdKillCursors(dbName, cmd) {
  const killed = [];
  const notFound = [];
  for (const v of cmd.cursors || []) {
    const id = num(v);
    if (cursors.delete(id)) killed.push(Long.fromNumber(id));
    else notFound.push(Long.fromNumber(id));
  }
  return { cursorsKilled: killed, cursorsNotFound: notFound, cursorsAlive: [], cursorsUnknown: [], ok: 1 };
}

const countFields = new Set(['count', 'query', 'limit', 'skip', 'hint', 'readConcern', 'collation', 'comment', 'maxTimeMS', 'lsid', 'txnNumber', 'apiVersion', 'apiStrict', 'apiDeprecationErrors', 'encryptionInformation']);

function cmdCount(dbName, cmd) {
  const coll = checkCollectionName(cmd.count, cmd);
  for (const k of Object.keys(cmd))
    if (!k.startsWith('$') && !countFields.has(k)) fail(40415, 'Location40415', `BSON field 'count.${k}' is an unknown field.`);
  const query = cmd.query ? toPlain(cmd.query) : {};
  const limit = Math.abs(num(cmd.limit) || 0);
  const whole = wholeCollection(dbName, coll, query, undefined, num(cmd.skip), limit);
  if (whole) return { n: new Int32(Math.min(Math.max(0, whole.length - (num(cmd.skip) || 0)), limit || Infinity)), ok: 1 };
  const src = sourceDocuments(dbName, coll);
  let c = mingo.find(src.plain, query);
  const skip = num(cmd.skip) || 0;
  if (skip) c = c.skip(skip);
  if (limit) c = c.limit(limit);
  return { n: new Int32(c.all().length), ok: 1 };
}

function cmdAggregate(conn, dbName, cmd) {
  if (typeof cmd.aggregate !== 'string') fail(73, 'InvalidNamespace', 'aggregate on the whole database is not supported by this test server');
  const coll = checkCollectionName(cmd.aggregate, cmd);
  if (!cmd.cursor || typeof cmd.cursor !== 'object')
    fail(9, 'FailedToParse', "The 'cursor' option is required, except for aggregate with the explain argument");
  if (!Array.isArray(cmd.pipeline)) fail(14, 'TypeMismatch', "'pipeline' option must be specified as an array");
  const src = sourceDocuments(dbName, coll);
  let results;
  try {
    results = mingo.aggregate(src.plain, toPlain(cmd.pipeline));
  } catch (e) {
    fail(40324, 'Location40324', String(e.message || e));
  }
  const bs = cmd.cursor.batchSize === undefined ? undefined : num(cmd.cursor.batchSize);
  return { cursor: openCursor(`${dbName}.${coll}`, results, bs, false, conn.filled), ok: 1 };
}

function cmdInsert(dbName, cmd) {
  const name = checkCollectionName(cmd.insert, cmd);
  const existing = getCollection(dbName, name, false);
  if (existing && existing.viewOn) fail(166, 'CommandNotSupportedOnView', `Namespace ${dbName}.${name} is a view, not a collection`);
  const c = getCollection(dbName, name, true);
  const docs = cmd.documents || [];
  const ordered = cmd.ordered === undefined ? true : !!cmd.ordered;
  const writeErrors = [];
  let n = 0;
  for (let i = 0; i < docs.length; i++) {
    let d = docs[i];
    if (d._id === undefined) {
      // The stored document has the _id given here; the bytes received stay only for a document
      // of which nothing could be read (the _id the client sent is in them, if any).
      const unreadable = d[RECEIVED] && Object.keys(d).length === 0 ? d[RECEIVED] : null;
      d = Object.assign({ _id: new ObjectId() }, d);
      if (unreadable) keepReceived(d, unreadable);
    }
    const key = idKey(d._id);
    if (c.ids.has(key)) {
      writeErrors.push({
        index: new Int32(i),
        code: new Int32(11000),
        keyPattern: { _id: new Int32(1) },
        keyValue: { _id: d._id },
        errmsg: `E11000 duplicate key error collection: ${dbName}.${name} index: _id_ dup key: { _id: ${EJSON.stringify(d._id)} }`,
      });
      if (ordered) break;
      continue;
    }
    c.ids.add(key);
    c.docs.push(d);
    c.plain.push(toPlain(d));
    n++;
  }
  const r = { n: new Int32(n) };
  if (writeErrors.length) r.writeErrors = writeErrors;
  r.ok = 1;
  return r;
}

function cmdCreate(dbName, cmd) {
  const name = checkCollectionName(cmd.create, cmd);
  const db = getDb(dbName, true);
  if (db.has(name)) fail(48, 'NamespaceExists', `Collection ${dbName}.${name} already exists.`);
  if (cmd.viewOn !== undefined) {
    checkCollectionName(cmd.viewOn, cmd);
    db.set(name, newCollection(cmd.viewOn, cmd.pipeline ? toPlain(cmd.pipeline) : []));
  } else {
    db.set(name, newCollection());
  }
  return { ok: 1 };
}

function cmdDrop(dbName, cmd) {
  const name = checkCollectionName(cmd.drop, cmd);
  const db = getDb(dbName, false);
  if (!db || !db.has(name)) fail(26, 'NamespaceNotFound', 'ns not found');
  db.delete(name);
  if (db.size === 0) databases.delete(dbName);
  for (const [id, c] of cursors) if (c.ns === `${dbName}.${name}`) cursors.delete(id);
  return { nIndexesWas: new Int32(1), ns: `${dbName}.${name}`, ok: 1 };
}

function cmdDropDatabase(dbName) {
  databases.delete(dbName);
  for (const [id, c] of cursors) if (c.ns.startsWith(dbName + '.')) cursors.delete(id);
  return { dropped: dbName, ok: 1 };
}

function cmdListDatabases(dbName, cmd) {
  if (dbName !== 'admin') fail(13, 'Unauthorized', 'listDatabases may only be run against the admin database.');
  const names = new Set(['admin', 'config', 'local']);
  for (const [name, db] of databases) if (db.size > 0) names.add(name);
  let list = [...names].sort().map((name) => ({ name, sizeOnDisk: Long.fromNumber(8192), empty: false }));
  if (cmd.filter) list = mingo.find(list.map(toPlain), toPlain(cmd.filter)).all().map((p) => list.find((d) => d.name === p.name));
  if (cmd.nameOnly) return { databases: list.map((d) => ({ name: d.name })), ok: 1 };
  return { databases: list, totalSize: Long.fromNumber(8192 * list.length), totalSizeMb: Long.fromNumber(0), ok: 1 };
}

function cmdListCollections(dbName, cmd) {
  const db = getDb(dbName, false);
  let list = [];
  if (db) {
    for (const [name, c] of db) {
      if (c.viewOn) list.push({ name, type: 'view', options: { viewOn: c.viewOn, pipeline: c.pipeline || [] }, info: { readOnly: true } });
      else list.push({ name, type: 'collection', options: {}, info: { readOnly: false, uuid: c.info.uuid }, idIndex: { v: new Int32(2), key: { _id: new Int32(1) }, name: '_id_' } });
    }
  }
  if (cmd.filter && Object.keys(cmd.filter).length && !unfilteredListings.has(dbName)) {
    const plain = list.map((d) => ({ name: d.name, type: d.type, options: {}, info: { readOnly: d.info.readOnly } }));
    const keep = new Set(mingo.find(plain, toPlain(cmd.filter)).all().map((p) => p.name));
    list = list.filter((d) => keep.has(d.name));
  }
  if (cmd.nameOnly) list = list.map((d) => ({ name: d.name, type: d.type }));
  const bs = cmd.cursor && cmd.cursor.batchSize !== undefined ? num(cmd.cursor.batchSize) : undefined;
  return { cursor: openCursor(`${dbName}.$cmd.listCollections`, list, bs, false), ok: 1 };
}

// Databases whose listCollections ignores its filter and answers with every collection, as some
// MongoDB-compatible servers do.
const unfilteredListings = new Set();

function cmdIgnoreListCollectionsFilter(dbName, cmd) {
  if (num(cmd.qxIgnoreListCollectionsFilter)) unfilteredListings.add(dbName);
  else unfilteredListings.delete(dbName);
  return { ok: 1 };
}

function cmdBuildInfo() {
  return {
    version: '6.0.0',
    gitVersion: 'quorlix-test-server',
    versionArray: [new Int32(6), new Int32(0), new Int32(0), new Int32(0)],
    bits: new Int32(64),
    debug: false,
    maxBsonObjectSize: new Int32(MAX_BSON),
    storageEngines: ['memory'],
    qxTestServer: true,
    ok: 1,
  };
}

function cmdRecorded(dbName, cmd) {
  const name = typeof cmd.collection === 'string' ? cmd.collection : null;
  const db = typeof cmd.db === 'string' ? cmd.db : null;
  const list = recorded.filter((r) => (name === null || r.collection === name) && (db === null || r.db === db));
  return { commands: list.map((r) => ({ db: r.db, name: r.name, command: r.command })), ok: 1 };
}

function runCommand(conn, dbName, cmd, recorded = false) {
  const keys = Object.keys(cmd);
  if (keys.length === 0) return errorReply(59, 'CommandNotFound', 'no command given');
  const name = keys[0];
  if (name !== 'qxRecordedCommands' && !recorded) record(dbName, name, cmd);
  if (authRequired && !conn.authenticated && !noAuthCommands.has(name))
    return errorReply(13, 'Unauthorized', `command ${name} requires authentication`);
  try {
    switch (name) {
      case 'hello':
        return helloReply(conn, cmd, false);
      case 'isMaster':
      case 'ismaster':
        return helloReply(conn, cmd, true);
      case 'ping':
        return { ok: 1 };
      case 'buildInfo':
      case 'buildinfo':
        return cmdBuildInfo();
      case 'saslStart':
        return saslStart(conn, dbName, cmd);
      case 'saslContinue':
        return saslContinue(conn, dbName, cmd);
      case 'endSessions':
        if (refusedEndSessions.has(conn.app)) return errorReply(59, 'CommandNotFound', "no such command: 'endSessions'");
        return { ok: 1 };
      case 'listDatabases':
        return cmdListDatabases(dbName, cmd);
      case 'listCollections':
        return cmdListCollections(dbName, cmd);
      case 'create':
        return cmdCreate(dbName, cmd);
      case 'drop':
        return cmdDrop(dbName, cmd);
      case 'dropDatabase':
        return cmdDropDatabase(dbName, cmd);
      case 'insert':
        return cmdInsert(dbName, cmd);
      case 'find':
        return cmdFind(conn, dbName, cmd);
      case 'getMore':
        return cmdGetMore(dbName, cmd);
      case 'killCursors':
        return cmdKillCursors(dbName, cmd);
      case 'count':
        return cmdCount(dbName, cmd);
      case 'aggregate':
        return cmdAggregate(conn, dbName, cmd);
      case 'qxRecordedCommands':
        return cmdRecorded(dbName, cmd);
      case 'qxFailGetMore':
        return cmdFailGetMore(dbName, cmd);
      case 'qxHoldGetMore':
        return cmdHoldGetMore(dbName, cmd);
      case 'qxReleaseGetMore':
        return cmdReleaseGetMore(dbName, cmd);
      case 'qxIgnoreListCollectionsFilter':
        return cmdIgnoreListCollectionsFilter(dbName, cmd);
      case 'qxFillBatches':
        return cmdFillBatches(cmd);
      case 'qxBatchBound':
        return cmdBatchBound(dbName, cmd);
      case 'qxDelay':
        return cmdDelay(dbName, cmd);
      case 'qxGateGetMore':
        return cmdGateGetMore(dbName, cmd);
      case 'qxRefuseEndSessions':
        return cmdRefuseEndSessions(cmd);
      default:
        return errorReply(59, 'CommandNotFound', `no such command: '${name}'`);
    }
  } catch (e) {
    if (e instanceof CommandError) return errorReply(e.code, e.codeName, e.message);
    return errorReply(8000, 'InternalError', String((e && e.message) || e));
  }
}

// ---------------------------------------------------------------------------------------------
// Wire protocol

const DESERIALIZE = { promoteValues: false, bsonRegExp: true };

function readCString(buf, pos) {
  const end = buf.indexOf(0, pos);
  return { text: buf.toString('utf8', pos, end), next: end + 1 };
}

function header(length, requestId, responseTo, opCode) {
  const h = Buffer.alloc(16);
  h.writeInt32LE(length, 0);
  h.writeInt32LE(requestId, 4);
  h.writeInt32LE(responseTo, 8);
  h.writeInt32LE(opCode, 12);
  return h;
}

let nextRequestId = 1;

function replyMsg(socket, responseTo, doc) {
  const body = serializeReply(doc);
  const flagsAndKind = Buffer.alloc(5);
  const total = 16 + 5 + body.length;
  socket.write(Buffer.concat([header(total, nextRequestId++, responseTo, OP_MSG), flagsAndKind, body]));
}

function replyLegacy(socket, responseTo, doc) {
  const body = serializeReply(doc);
  const fixed = Buffer.alloc(20);
  fixed.writeInt32LE(8, 0); // AwaitCapable
  fixed.writeBigInt64LE(0n, 4);
  fixed.writeInt32LE(0, 12);
  fixed.writeInt32LE(1, 16);
  const total = 16 + 20 + body.length;
  socket.write(Buffer.concat([header(total, nextRequestId++, responseTo, OP_REPLY), fixed, body]));
}

function handleMessage(conn, socket, msg) {
  const requestId = msg.readInt32LE(4);
  const opCode = msg.readInt32LE(12);
  if (opCode === OP_MSG) {
    const flags = msg.readUInt32LE(16);
    let end = msg.length;
    if (flags & 1) end -= 4; // checksum
    let pos = 20;
    let body = null;
    const sequences = [];
    while (pos < end) {
      const kind = msg[pos++];
      if (kind === 0) {
        const size = msg.readInt32LE(pos);
        body = BSON.deserialize(msg.subarray(pos, pos + size), DESERIALIZE);
        pos += size;
      } else if (kind === 1) {
        const size = msg.readInt32LE(pos);
        const sectionEnd = pos + size;
        const id = readCString(msg, pos + 4);
        let p = id.next;
        const docs = [];
        while (p < sectionEnd) {
          const ds = msg.readInt32LE(p);
          docs.push(receiveDocument(msg.subarray(p, p + ds)));
          p += ds;
        }
        sequences.push([id.text, docs]);
        pos = sectionEnd;
      } else {
        throw new Error('unknown OP_MSG section kind ' + kind);
      }
    }
    if (!body) throw new Error('OP_MSG without a body');
    for (const [id, docs] of sequences) body[id] = (body[id] || []).concat(docs);
    const dbName = typeof body.$db === 'string' ? body.$db : 'admin';
    const name = Object.keys(body)[0];
    const opens = name === undefined ? null : gateOpenedBy(dbName, name, body);
    const send = (reply) => {
      if (!(flags & 2) && !socket.destroyed) replyMsg(socket, requestId, reply);
      // The getMores waiting for this command go once its answer is on its way.
      if (opens) openGate(opens);
    };
    const answer = () => send(runCommand(conn, dbName, body, true));
    if (name !== undefined && name !== 'qxRecordedCommands') record(dbName, name, body);
    const authorized = !(authRequired && !conn.authenticated);
    const carryOn = () => {
      if (authorized && holdGetMore(dbName, body, answer)) return;
      const delay = name === undefined ? null : delays.get(`${dbName}.${commandCollectionName(name, body)}.${name}`);
      // A slow command does not hold the server: the other connections are answered meanwhile.
      if (!delay) {
        answer();
      } else if (delay.usPerDocument > 0) {
        // What it costs depends on what it reads: the answer is made now and sent when paid for.
        const reply = runCommand(conn, dbName, body, true);
        const ms = delay.ms + (delay.usPerDocument * documentsPassed(name, body, reply)) / 1000;
        setTimeout(() => send(reply), ms);
      } else {
        setTimeout(answer, delay.ms);
      }
    };
    if (authorized && gateGetMore(dbName, body, carryOn)) return;
    carryOn();
    return;
  }
  if (opCode === OP_QUERY) {
    let pos = 20;
    const ns = readCString(msg, pos);
    pos = ns.next + 8; // numberToSkip, numberToReturn
    const size = msg.readInt32LE(pos);
    let query = BSON.deserialize(msg.subarray(pos, pos + size), DESERIALIZE);
    if (query.$query) query = query.$query;
    const dbName = ns.text.endsWith('.$cmd') ? ns.text.slice(0, -5) : ns.text.split('.')[0];
    let reply;
    if (!ns.text.endsWith('.$cmd')) reply = errorReply(5739101, 'Location5739101', 'OP_QUERY is no longer supported');
    else reply = runCommand(conn, dbName, query);
    replyLegacy(socket, requestId, reply);
    return;
  }
  throw new Error('unsupported opCode ' + opCode);
}

// With a certificate the server speaks TLS only, as a server of "net.tls.mode: requireTLS".
function onConnection(socket) {
  const conn = { id: nextConnectionId++, authenticated: false, sasl: null, filled: null, app: null };
  let pending = Buffer.alloc(0);
  socket.setNoDelay(true);
  let first = true;
  socket.on('data', (chunk) => {
    pending = pending.length ? Buffer.concat([pending, chunk]) : chunk;
    // A TLS ClientHello as the first bytes of a plain server's connection (record type 22, version
    // 3.x, handshake type 1) ends the connection at once, as a server without TLS support does
    // ("SSL handshake received but server is started without SSL support"), instead of being
    // waited on as the start of a message of some 33 MB.
    if (first && pending.length >= 6) {
      first = false;
      if (!options.tlsCert && pending[0] === 0x16 && pending[1] === 0x03 && pending[2] <= 4 && pending[5] === 1) {
        socket.destroy();
        return;
      }
    }
    while (pending.length >= 4) {
      const len = pending.readInt32LE(0);
      if (len < 16 || len > MAX_MESSAGE) {
        socket.destroy();
        return;
      }
      if (pending.length < len) break;
      const msg = pending.subarray(0, len);
      pending = pending.subarray(len);
      try {
        handleMessage(conn, socket, msg);
      } catch (e) {
        process.stderr.write(`mongo-server: ${e.stack || e}\n`);
        socket.destroy();
        return;
      }
    }
    if (pending.length === 0) pending = Buffer.alloc(0);
  });
  socket.on('error', () => {});
}

const server = options.tlsCert
  ? require('tls').createServer({ cert: fs.readFileSync(options.tlsCert), key: fs.readFileSync(options.tlsKey) }, onConnection)
  : net.createServer(onConnection);
if (options.tlsCert) server.on('tlsClientError', () => {});

server.listen(options.port, '127.0.0.1', () => {
  const port = server.address().port;
  if (options.portFile) fs.writeFileSync(options.portFile, String(port) + '\n');
  process.stdout.write(`listening ${port}\n`);
});

for (const sig of ['SIGTERM', 'SIGINT']) process.on(sig, () => server.close(() => process.exit(0)) && setTimeout(() => process.exit(0), 500).unref());
