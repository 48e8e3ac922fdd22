// Runs one DOSBox-X (the WebAssembly build of the npm package "emulators")
// on a folder of the host, headless, for the DOS end-to-end cases.
//
//   node run.js FOLDER SECONDS MARKER
//
// FOLDER holds dosbox.conf and the files DOS is to see: all of it is copied
// into the emulator's own file system (its home, where the configuration's
// mount commands look) before DOSBox-X starts. The batch file ends by making
// the file MARKER (a path in FOLDER); once that is there, or after SECONDS,
// the emulator's files are copied back over FOLDER, so that the host reads
// what DOS left (the saved screens, the ERRORLEVEL, the drives and images)
// as it does after a run of Debian's DOSBox.
//
// FOLDER/typing.json, if there, types keys on the emulator's keyboard while
// DOS runs: for each folder of KEYFEED's it names, the chords (the
// emulator's key codes, pressed in turn and let go in reverse) to type, one
// each time KEYFEED's TYPE.BIN there counts one more wait for a typed key.
//
// CONFIGQX_PLANTED_CRASH=before-start or after-start (the harness's own
// tests) makes the run fail as the core's crash does, before DOSBox-X reads
// its configuration or once the batch file has made harness/STARTED.
//
// Exit status: 0 when the batch file finished, 3 when the emulator crashed
// (the WebAssembly core's own fault), 4 when it did not finish in time.

"use strict";

const fs = require("fs");
const path = require("path");

require("emulators");
const emulators = global.emulators;
emulators.pathPrefix = path.join(path.dirname(require.resolve("emulators")), "/");

const HOME = "/home/web_user";
const EXIT_FINISHED = 0;
const EXIT_CRASHED = 3;
const EXIT_TIMED_OUT = 4;
// The driver's own files in FOLDER, which DOS does not see.
const OWN_FILES = ["dosbox.conf", "typing.json"];
const STARTED = "harness/STARTED";

const [folder, seconds, marker] = process.argv.slice(2);
if (!folder || !seconds || !marker) {
    console.error("usage: node run.js FOLDER SECONDS MARKER");
    process.exit(2);
}

// Host tree -> emulator: folders too, as DOSBox-X mounts empty ones as drives.
function copyIn(FS, from, to) {
    for (const entry of fs.readdirSync(from, { withFileTypes: true })) {
        const source = path.join(from, entry.name);
        const target = to + "/" + entry.name;
        if (entry.isDirectory()) {
            FS.mkdir(target);
            copyIn(FS, source, target);
        } else {
            FS.writeFile(target, fs.readFileSync(source));
        }
    }
}

// Emulator -> host: the host's copy is replaced by what DOS left.
function copyOut(FS, from, to) {
    fs.rmSync(to, { recursive: true, force: true });
    if (!FS.isDir(FS.stat(from).mode)) {
        fs.writeFileSync(to, FS.readFile(from));
        return;
    }
    fs.mkdirSync(to);
    for (const name of FS.readdir(from)) {
        if (name !== "." && name !== "..") {
            copyOut(FS, from + "/" + name, path.join(to, name));
        }
    }
}

function exists(FS, file) {
    try {
        FS.stat(file);
        return true;
    } catch (e) {
        return false;
    }
}

const typingFile = path.join(folder, "typing.json");
const typing = fs.existsSync(typingFile) ? JSON.parse(fs.readFileSync(typingFile, "utf8")) : {};
const typed = {};
const planted = process.env.CONFIGQX_PLANTED_CRASH || "";
const log = [];
let core = null;
let ended = false;

// Copies DOS's files back once, then ends Node (the emulator never returns).
function end(status, why) {
    if (ended) {
        return;
    }
    ended = true;
    // What DOS wrote to the console, for the report of a failure.
    process.stdout.write(log.join(""));
    if (why) {
        console.error(why);
    }
    try {
        if (core !== null) {
            for (const name of fs.readdirSync(folder)) {
                if (!OWN_FILES.includes(name) && exists(core.FS, HOME + "/" + name)) {
                    copyOut(core.FS, HOME + "/" + name, path.join(folder, name));
                }
            }
        }
    } catch (e) {
        console.error("the emulator's files could not be copied back: " + e);
        status = EXIT_CRASHED;
    }
    process.exit(status);
}

// An abort of the core (a RuntimeError of WebAssembly, an emscripten abort)
// comes here: the run is over, and the caller tells a crash from a fault of
// the program by what DOS had written before.
function crash(e) {
    // The first lines of the trace: the rest quotes the core's whole script.
    const trace = String(e && e.stack || e).split("\n").slice(0, 6).map((line) => line.slice(0, 200));
    end(EXIT_CRASHED, "emulator crashed: " + trace.join("\n"));
}
process.on("uncaughtException", crash);
process.on("unhandledRejection", crash);

function plantedCrash() {
    throw new WebAssembly.RuntimeError("unreachable (planted by the harness's test)");
}

// The core's module exists once it is loaded, before DOSBox-X reads its
// configuration: the files go in then, so that the mounts find them.
const backend = emulators.backend.bind(emulators);
emulators.backend = (init, transportLayer, options) => {
    core = transportLayer.module;
    if (planted === "before-start") {
        setImmediate(plantedCrash);
    }
    for (const name of fs.readdirSync(folder)) {
        const source = path.join(folder, name);
        if (fs.statSync(source).isDirectory()) {
            core.FS.mkdir(HOME + "/" + name);
            copyIn(core.FS, source, HOME + "/" + name);
        } else if (!OWN_FILES.includes(name)) {
            core.FS.writeFile(HOME + "/" + name, fs.readFileSync(source));
        }
    }
    return backend(init, transportLayer, options);
};

function type(ci, chord) {
    for (const code of chord) {
        ci.sendKeyEvent(code, true);
    }
    setTimeout(() => {
        for (const code of chord.slice().reverse()) {
            ci.sendKeyEvent(code, false);
        }
    }, 50);
}

// Types the next chord of each folder whose program waits for one.
function typeWhatIsWaitedFor(ci) {
    for (const [where, chords] of Object.entries(typing)) {
        const file = HOME + "/" + where + "/TYPE.BIN";
        if (!exists(core.FS, file)) {
            continue;
        }
        const waits = core.FS.readFile(file)[0];
        typed[where] = typed[where] || 0;
        if (typed[where] < waits && typed[where] < chords.length) {
            type(ci, chords[typed[where]]);
            typed[where] += 1;
        }
    }
}

const conf = fs.readFileSync(path.join(folder, "dosbox.conf"), "utf8");
setTimeout(() => end(EXIT_TIMED_OUT, `DOSBox-X did not finish within ${seconds} s`), seconds * 1000);
emulators.dosboxXNode({ dosboxConf: conf, jsdosConf: { version: emulators.version } })
    .then((ci) => {
        ci.events().onStdout((text) => log.push(text));
        ci.events().onMessage((kind, ...words) => {
            if (kind === "error") {
                console.error(words.join(" "));
            }
        });
        const poll = setInterval(() => {
            if (planted === "after-start" && exists(core.FS, HOME + "/" + STARTED)) {
                plantedCrash();
            }
            typeWhatIsWaitedFor(ci);
            if (exists(core.FS, HOME + "/" + marker)) {
                clearInterval(poll);
                end(EXIT_FINISHED);
            }
        }, 20);
    })
    .catch(crash);
