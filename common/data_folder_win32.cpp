// SPDX-License-Identifier: GPL-3.0-or-later
#include <shlobj.h>

#include "common/data_folder.h"
#include "common/windows_text_win32.h"

namespace common {

// The user's Documents folder as the shell knows it (moved, redirected or renamed as the
// user set it up); %USERPROFILE%\Documents where the shell gives none.
std::string DocumentsFolder() {
    PWSTR folder = nullptr;
    std::string documents;
    if (SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK) {
        documents = Narrow(folder, wcslen(folder));
    }
    CoTaskMemFree(folder);
    if (documents.empty()) {
        const wchar_t* profile = _wgetenv(L"USERPROFILE");
        documents = (profile != nullptr ? Narrow(profile, wcslen(profile)) : std::string("C:")) +
                    "\\Documents";
    }
    while (documents.size() > 3 && (documents.back() == '\\' || documents.back() == '/')) {
        documents.pop_back();
    }
    return documents;
}

}  // namespace common
