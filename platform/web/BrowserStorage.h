#pragma once
#include <string>

namespace anvil {

// The save folder in the browser: a folder of emscripten's file system kept in the page's IndexedDB, so
// it outlives the tab. Mounting starts reading what an earlier visit left (the browser answers later);
// the game may start once BrowserStorageReady(). Every completed atomic replace hands its file to
// PersistBrowserStorage, which keeps a copy in the page's localStorage at once (a tab closed before the
// folder is written back keeps it) and asks for the folder to be written back; requests made while a
// write-back runs are folded into one more write-back after it.

// Mounts the browser's storage at `folder` and starts loading it.
void MountBrowserStorage(const std::string& folder);
// True once the load has finished, with or without an error.
bool BrowserStorageReady();
// Why loading or the last write-back failed; empty when neither did.
std::string BrowserStorageError();
// Keeps `file`, just replaced, in the save journal and writes the folder back to the browser's storage,
// now or after the write-back in progress.
void PersistBrowserStorage(const std::string& file);
// Write-backs finished so far (for the page's tests).
int BrowserStorageWrites();

}  // namespace anvil
