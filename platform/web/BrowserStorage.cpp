#include "platform/web/BrowserStorage.h"

#include <emscripten.h>

#include <cstdlib>

namespace anvil {

namespace {

// The page's side: Module.anvilStorage holds the folder, whether it is ready, a write-back in flight,
// one asked for meanwhile, the count of finished ones and the last error.
//
// A write-back to IndexedDB finishes later, and a tab closed meanwhile would lose it. So each replaced
// file is also copied at once, synchronously, into a journal in the page's localStorage (which a closed
// tab keeps), numbered in order; a finished write-back drops the entries it carried. Mounting loads the
// folder from IndexedDB, then lays over it what the journal still holds, and writes that back.
EM_JS(void, anvil_storage_mount, (const char* folder), {
  const path = UTF8ToString(folder);
  const state = Module.anvilStorage = {folder: path, ready: false, busy: false, again: false, writes: 0, error: "", seq: 0, journal: "anvil-journal:"};
  try {
    FS.mkdirTree(path);
    FS.mount(IDBFS, {}, path);
  } catch (e) {
    state.error = "cannot mount the browser's storage: " + e;
    state.ready = true;
    return;
  }
  FS.syncfs(true, function(err) {
    if (err) state.error = "cannot read the browser's storage: " + err;
    let replayed = 0;
    try {
      const entries = [];
      for (let i = 0; i < localStorage.length; ++i) {
        const key = localStorage.key(i);
        if (!key.startsWith(state.journal + path + "/")) continue;
        entries.push([key, JSON.parse(localStorage.getItem(key))]);
      }
      entries.sort(function(a, b) { return a[1].seq - b[1].seq; });
      // (no destructuring here: this emscripten's minifier drops it from a for-of)
      for (let k = 0; k < entries.length; ++k) {
        const key = entries[k][0];
        const entry = entries[k][1];
        const file = key.substring(state.journal.length);
        const text = atob(entry.data);
        const bytes = new Uint8Array(text.length);
        for (let j = 0; j < text.length; ++j) bytes[j] = text.charCodeAt(j);
        FS.mkdirTree(file.substring(0, file.lastIndexOf("/")));
        FS.writeFile(file, bytes);
        state.seq = Math.max(state.seq, entry.seq);
        replayed++;
      }
    } catch (e) {
      state.error = "cannot read the save journal: " + e;
    }
    state.ready = true;
    if (replayed > 0) Module.anvilStoragePersist();
  });
  // Writes the folder back; a failed write-back is tried once more before it is reported.
  Module.anvilStoragePersist = function() {
    if (state.busy) {
      state.again = true;
      return;
    }
    state.busy = true;
    let tries = 0;
    const run = function() {
      const carried = state.seq;
      FS.syncfs(false, function(err) {
        if (err && tries++ < 1) {
          run();
          return;
        }
        if (err) {
          state.error = "cannot write the browser's storage: " + err;
        } else {
          state.error = "";
          const done = [];
          for (let i = 0; i < localStorage.length; ++i) {
            const key = localStorage.key(i);
            if (!key.startsWith(state.journal + path + "/")) continue;
            try {
              if (JSON.parse(localStorage.getItem(key)).seq <= carried) done.push(key);
            } catch (e) {
              done.push(key);
            }
          }
          done.forEach(function(key) { localStorage.removeItem(key); });
        }
        state.writes++;
        tries = 0;
        if (state.again) {
          state.again = false;
          run();
        } else {
          state.busy = false;
        }
      });
    };
    run();
  };
});

EM_JS(int, anvil_storage_ready, (), { return Module.anvilStorage && Module.anvilStorage.ready ? 1 : 0; });

EM_JS(char*, anvil_storage_error, (), {
  const text = Module.anvilStorage ? Module.anvilStorage.error : "";
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

EM_JS(void, anvil_storage_persist, (const char* file), {
  const state = Module.anvilStorage;
  if (!state || !state.ready) return;
  const path = UTF8ToString(file);
  if (path.startsWith(state.folder + "/")) {
    try {
      const bytes = FS.readFile(path);
      let text = "";
      for (let i = 0; i < bytes.length; i += 32768) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
      state.seq++;
      localStorage.setItem(state.journal + path, JSON.stringify({seq: state.seq, data: btoa(text)}));
    } catch (e) {
      state.error = "cannot keep " + path + " in the save journal: " + e;
    }
  }
  Module.anvilStoragePersist();
});

EM_JS(int, anvil_storage_writes, (), { return Module.anvilStorage ? Module.anvilStorage.writes : 0; });

}  // namespace

void MountBrowserStorage(const std::string& folder) { anvil_storage_mount(folder.c_str()); }

bool BrowserStorageReady() { return anvil_storage_ready() != 0; }

std::string BrowserStorageError() {
  char* text = anvil_storage_error();
  std::string out(text);
  std::free(text);
  return out;
}

void PersistBrowserStorage(const std::string& file) { anvil_storage_persist(file.c_str()); }

int BrowserStorageWrites() { return anvil_storage_writes(); }

}  // namespace anvil
