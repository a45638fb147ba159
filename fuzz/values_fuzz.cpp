// SPDX-License-Identifier: MIT
// The value checks and the command-line quoting under arbitrary input. A sample of the quoted lines
// is run by dash and by busybox sh, which must each hand back exactly the values that went in.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "framework/data_model.h"
#include "sl/quote.h"
#include "support/lists.h"
#include "support/shells.h"
#include "utils/utils.h"

extern "C" void syslog(int, const char *, ...) {}

namespace {

// Values are C texts: they end at the first NUL.
std::string text(const std::string &bytes)
{
    return bytes.substr(0, strlen(bytes.c_str()));
}

bool ciPrefixOf(const std::string &v, const char *word)
{
    return !v.empty() && v.size() <= strlen(word) && strncasecmp(v.c_str(), word, v.size()) == 0;
}

void checkBool(const std::string &v)
{
    int32_t out = 42;
    int r = utils_getBool(v.c_str(), &out);
    bool isFalse = v.empty() || v == "0" || ciPrefixOf(v, "false");
    bool isTrue = v == "1" || ciPrefixOf(v, "true");
    if (isFalse ? (r != 0 || out != 0) : isTrue ? (r != 0 || out != 1) : (r != -217 || out != 42))
        abort();
}

void checkSupportedList(const std::string &list, const std::string &v)
{
    testsupport::ObjListBuilder stored;
    stored.object(DM_PATH_DYNAMIC_DNS, DM_OBJ_DYNAMIC_DNS, 0)
        .param("SupportedServices", DM_DYNAMIC_DNS_SUPPORTED_SERVICES, list);
    int r = utils_validateSupportedList(stored.get(), DM_OBJ_DYNAMIC_DNS, DM_DYNAMIC_DNS_SUPPORTED_SERVICES, v.c_str());
    std::string cut = list.substr(0, 1023);
    bool entry = false;
    for (size_t start = 0; start <= cut.size();) {
        size_t comma = cut.find(',', start);
        std::string piece = cut.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        entry |= !piece.empty() && piece == v;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (r != (entry ? 0 : -217))
        abort();
}

void checkQuoting(FuzzedDataProvider &in, bool runIt)
{
    size_t size = in.ConsumeIntegralInRange<size_t>(1, 1024);
    std::vector<char> buf(size); // exactly the size handed over, so a write past it is caught
    quote::CommandLine line(buf.data(), buf.size());
    // The count first, so values that were split or joined cannot print the same text.
    line.raw("set -- ");
    int words = in.ConsumeIntegralInRange(1, 4);
    std::string expected = std::to_string(words) + '\001';
    for (int i = 0; i < words; ++i) {
        std::string v = text(in.ConsumeRandomLengthString(300));
        line.word(v.c_str()).raw(" ");
        expected += v + '\001';
    }
    line.raw("; printf '%s\\001' \"$#\" \"$@\"");
    if (strnlen(line.text(), size) >= size || line.length() != strlen(line.text()))
        abort();
    if (!line.fits() || !runIt)
        return;
    for (const testsupport::Shell &shell : testsupport::gatewayShells()) {
        if (testsupport::runInShell(shell, line.text()) != expected) {
            fprintf(stderr, "%s gave back other values for: %s\n", shell.name, line.text());
            abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        checkBool(text(in.ConsumeRandomLengthString(16)));
        break;
    case 1: {
        std::string list = text(in.ConsumeRandomLengthString(1100));
        checkSupportedList(list, text(in.ConsumeRandomLengthString(40)));
        break;
    }
    default:
        checkQuoting(in, in.ConsumeIntegralInRange(0, 3) == 0);
        break;
    }
    return 0;
}
