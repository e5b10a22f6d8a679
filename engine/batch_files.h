// Batch files of the installation and uninstallation: `RunBatch` writes a
// command text as "SETUPBAT.BAT" (SET lines naming the installation's
// folders first), runs it through the command interpreter in the given
// folder, waits while pumping window messages, and copies the output of a
// hidden batch into the installation log. Also here: the seven batch kinds
// with their log names, folders, hidden bits and command-line additions.
// The text layout is portable; running is in batch_files_win32.cpp.
#pragma once

#include "archive/install_script.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"

// True when a command text holds nothing to run (only spaces, tabs, CR, LF).
bool IsEmptyBatchText(const String& commands);
// A line that reads PAUSE, letter case ignored, after trimming and dropping
// one leading "@".
bool IsPauseLine(const String& line);
// The script's text with a command-line addition: CR LF between them when
// the text does not end in a line end (also when it is empty).
String AppendBatchAddition(const String& scriptText, const String& addition);
// Every line end CR LF (a lone CR or LF becomes CR LF), and a final CR LF.
String BatchLineEnds(const String& text);

// The whole "SETUPBAT.BAT" text: "@echo off", the folder's two SET lines
// (when the folder is not empty), one SET line per kBatchSetNames entry with
// the value at the same index in `values`, the command text (without PAUSE
// lines when `dropPause`), all with CR LF line ends.
String BuildBatchText(const String& folder, const Vector<String>& values, const String& commands,
                      bool dropPause);
// "D:" for a folder on drive d, empty without a drive letter.
String BatchDriveText(const String& path);
// The root of the folder's drive ("D:\"), empty without a drive letter.
String BatchDriveRoot(const String& folder);

// The interpreter's command line: "\"<interpreter>\" /e:10000 /c <batch>",
// with " > <capture>" when a capture file is given. Both are short paths;
// where the system gives no short form and a path holds a space, the paths
// are quoted and the whole command gets one more pair of quotes (the form
// the interpreter's /c keeps intact).
String BatchCommandLine(const String& interpreter, const String& batchPath,
                        const String& capturePath);

// Writes and runs the batch (see the file's header). Does nothing and
// returns true for an empty command text; false when the file could not be
// written or the interpreter not started (after a box unless silent).
// Output is captured only when hidden and a log name is given.
bool RunBatch(const String& folder, bool hidden, const String& commands, const char* logName);

// --- Batch kinds ---
struct BatchKind {
    const char* logName;   // null: output is never captured
    int hiddenBit;         // ProductFlags bit that hides it
    int addition;          // index of the /b1../b3 addition, -1 for none
    bool inDriveRoot;      // runs in the installation drive's root folder
};
const BatchKind& BatchKindOf(ScriptBatch kind);

// The command text of an installer batch: the script's text with its
// command-line addition.
String ScriptBatchText(const InstallScript& script, ScriptBatch kind, const String* additions);

// Runs a batch of a kind with the given command text (the uninstaller's
// come from the uninstall key) for the installation folder.
bool RunBatchOfKind(ScriptBatch kind, const String& installFolder, const String& commands);
// Runs an installer batch: the script's text plus the command line's
// addition, in the installation folder.
bool RunScriptBatch(ScriptBatch kind, const String& installFolder);

// The SET values in kBatchSetNames order: the path variables of the same
// names, "Bits", and the installer's drive with a colon.
Vector<String> BatchSetValues();
