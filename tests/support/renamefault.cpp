// Loaded into a program with LD_PRELOAD, it makes one of the program's renames go wrong:
// TARVEL_RENAME_FAULT="kill N" kills the process right after its Nth rename, "fail N"
// makes the Nth rename fail with EIO and do nothing.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

struct Fault {
    bool bKill = false;
    int nRename = 0; // 0: none
};

Fault FaultFromEnvironment() {
    Fault fault;
    const char* pszFault = std::getenv("TARVEL_RENAME_FAULT");
    char szKind[8] = {};
    if (pszFault != nullptr && std::sscanf(pszFault, "%7s %d", szKind, &fault.nRename) == 2)
        fault.bKill = std::strcmp(szKind, "kill") == 0;
    return fault;
}

} // namespace

extern "C" int rename(const char* pszFrom, const char* pszTo) {
    using RenameFn = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<RenameFn>(dlsym(RTLD_NEXT, "rename"));
    static const Fault fault = FaultFromEnvironment();
    static int nCalls = 0;
    if (++nCalls == fault.nRename && !fault.bKill) {
        errno = EIO;
        return -1;
    }
    const int result = real(pszFrom, pszTo);
    if (nCalls == fault.nRename)
        std::raise(SIGKILL);
    return result;
}
