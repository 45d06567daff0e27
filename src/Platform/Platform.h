// The operating-system layer: the few things the client needs of Windows (or, on a developer's
// Linux machine, their nearest equivalents) that Qt does not already offer on both systems.
// Plain C++ only, so this layer can be cross-built and tested for Windows by itself.
// Every text crossing this header is UTF-8.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// A machine-wide named lock that admits one holder; the system frees it when its holder dies.
// Windows: a named mutex (a "Global\" name reaches every session). Elsewhere: an flock'ed file
// named after it in this user's private runtime folder (so one holder per user), which must
// be this user's own.
class SingleInstanceLock {
public:
    virtual ~SingleInstanceLock() = default;
    // True when this process created the lock and so is the first instance.
    virtual bool isFirstInstance() const = 0;
    // Gives up ownership but keeps the lock open (and so reserved) until the object dies.
    virtual void release() = 0;
};

// Creates the lock asking for initial ownership, or opens it when another process has it.
// Returns nothing when the system refuses both (for example, access denied, or on Linux a lock
// file that belongs to another user or no private runtime folder).
std::unique_ptr<SingleInstanceLock> acquireSingleInstanceLock(const std::string &name);

// Outside Windows, where named objects are files: a folder only this user can reach, for this
// user's sockets and locks. $XDG_RUNTIME_DIR when it is this user's own and closed to others,
// else "<temporary folder>/CorvaneTamSel-<uid>", made with mode 0700. A folder that belongs to
// another user, or is a link, is never used: then the text is empty. Windows: always empty.
std::string privateRuntimeFolder();

// The name under which this user's local server (Qt's QLocalServer, QLocalSocket) called
// `pipeName` listens: on Windows the pipe name itself; elsewhere the socket's path in the
// private runtime folder, or an empty text when there is none.
std::string localServerName(const std::string &pipeName);

// Whether what sits at `serverName` (from localServerName) is this user's own: outside Windows,
// a file (a listening socket, or what a crashed server left) owned by this user; a missing one
// is not. Always true on Windows, where pipe names are no files.
bool isOwnLocalServer(const std::string &serverName);

enum class KnownFolder {
    RoamingAppData, // Windows %APPDATA%; Linux $XDG_CONFIG_HOME or ~/.config
    LocalAppData,   // Windows %LOCALAPPDATA%; Linux $XDG_DATA_HOME or ~/.local/share
    Documents,      // the user's Documents folder
    Desktop,        // the user's Desktop folder
};

// The folder's path, or an empty text when the system does not know it.
std::string knownFolderPath(KnownFolder folder);

// `bytes` written in the character set `charset` names (as an HTTP answer's content type
// gives it), as UTF-8; nothing when this layer does not know the set. Windows: the Chinese
// sets (GBK and GB2312, GB18030, Big5) through the system's code pages, for a Qt built without
// ICU knows none of them. Elsewhere nothing: Qt's converters know them there.
std::optional<std::string> decodeToUtf8(const std::string &charset, const std::string &bytes);

// The computer's name as the network sees it (Windows: the NetBIOS name).
std::string computerName();

// The operating-system version text: "Microsoft Windows NT 10.0.19045.0" on Windows,
// "Unix <kernel release>" elsewhere.
std::string osVersionText();

// The full path of the running program's executable, or nothing when it cannot be told.
std::optional<std::string> currentExecutablePath();

enum class ElevatedStartResult {
    Started,  // the program was started with administrator rights
    Declined, // the user declined the approval prompt (Windows error 1223)
    Failed,   // any other failure to start
};

// Why the system refused: its error code (Windows: GetLastError, elsewhere errno) and the
// system's own text for it (Windows: FormatMessageW, in the system's language).
struct SystemError {
    long code = 0;
    std::string message;
};

// A program started with administrator rights, to be waited for.
class ElevatedProcess {
public:
    virtual ~ElevatedProcess() = default;
    // Blocks until the program has ended or `timeout` has passed: its exit code, or nothing
    // when it did not end in time (it is left running). Call it from one thread at a time.
    virtual std::optional<int> waitForExit(std::chrono::milliseconds timeout) = 0;
};

struct ElevatedStart {
    ElevatedStartResult result = ElevatedStartResult::Failed;
    SystemError error;                        // when not Started
    std::shared_ptr<ElevatedProcess> process; // when Started
};

// Starts `program` with `arguments` (one command-line text, passed unchanged on Windows)
// through the shell with administrator rights and no window. Elsewhere the program is started
// through pkexec with the words of `arguments` (commandLineWords) as its argument list; no
// shell ever reads the text.
ElevatedStart startElevated(const std::string &program, const std::string &arguments);

// The argument list a program receives for a Windows command-line text (white space separates
// words, double quotes group them, backslashes escape a quote as Windows' own splitting does).
std::vector<std::string> commandLineWords(const std::string &arguments);

// Opens `target` (a folder, a file, "\\host" on Windows or an address such as smb://host/
// elsewhere) as the desktop's shell does, as one argument; nothing when it was handed over,
// otherwise why not.
std::optional<SystemError> openInShell(const std::string &target);

// Brings the top-level window with the given native handle to the foreground. A no-op where
// the window manager decides this itself.
void bringWindowToFront(void *nativeWindowHandle);

// Tells the shell which application the process's notifications belong to.
void setAppUserModelId(const std::string &appId);

} // namespace Platform
