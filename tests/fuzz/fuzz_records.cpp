// Backend records from any reply: reading never crashes, a record that was
// read writes back to JSON that reads and writes to the same JSON, and a
// reply is read only when nothing but whitespace follows its JSON value.

#include "models/api_models.h"
#include "models/chat_models.h"
#include "models/contact_model.h"
#include "models/doc_model.h"
#include "models/export_models.h"
#include "models/family_models.h"
#include "models/job_models.h"
#include "models/label_model.h"
#include "models/otp_model.h"
#include "models/pwd_model.h"
#include "models/task_models.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <exception>

namespace {

template <typename T>
void roundTrip(const Json &value)
{
    Json first;
    try {
        first = T::fromJson(value).toJson();
    } catch (const ReadError &) {
        return; // refused whole: the expected end of a wrong value
    }
    const Json second = T::fromJson(first).toJson();
    if (first != second)
        std::abort();
}

void readAll(const Json &v)
{
    roundTrip<DocModel>(v);
    roundTrip<TaskModel>(v);
    roundTrip<TaskEventModel>(v);
    roundTrip<PwdModel>(v);
    roundTrip<UserModel>(v);
    roundTrip<FamilyModel>(v);
    roundTrip<FamilyMemberModel>(v);
    roundTrip<FamilyLogModel>(v);
    roundTrip<FilterItemModel>(v);
    roundTrip<ChatModel>(v);
    roundTrip<AIResponseModel>(v);
    roundTrip<JobModel>(v);
    roundTrip<ApiAuthModel>(v);
    roundTrip<ApiMessageModel>(v);
    roundTrip<ApiKeyMessageModel>(v);
    roundTrip<ApiVersionModel>(v);
    roundTrip<ApiPostImageModel>(v);
    roundTrip<ShareSettingModel>(v);
    roundTrip<OTPGoogleModel>(v);
    roundTrip<RequestFamilyZipFiles>(v);
    // The lenient text form of any value stays within the nesting limit.
    (void)jsonTextForm(v);
}

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where the first JSON value of valid text ends, found without the JSON
// library: after an optional byte-order mark and whitespace, a string ends at
// its closing quote, an object or array where its brackets balance again,
// and a number or literal at the first byte that cannot continue it.
const char *endOfFirstValue(const char *p, const char *end)
{
    if (end - p >= 3 && std::memcmp(p, "\xef\xbb\xbf", 3) == 0)
        p += 3;
    while (p != end && isJsonSpace(*p))
        ++p;
    if (p == end)
        return p;
    int depth = 0;
    bool inString = false;
    if (*p != '"' && *p != '[' && *p != '{') {
        while (p != end && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '-' || *p == '+' || *p == '.'))
            ++p;
        return p;
    }
    for (; p != end; ++p) {
        const char c = *p;
        if (inString) {
            if (c == '\\') {
                if (++p == end)
                    return end;
            } else if (c == '"') {
                inString = false;
                if (depth == 0)
                    return p + 1;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if ((c == ']' || c == '}') && --depth == 0) {
            return p + 1;
        }
    }
    return end;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    const std::optional<Json> json = parseJsonText(text, text + size);
    if (!json)
        return 0;
    // Nothing but whitespace after the value: a NUL byte or anything else
    // there means that the reader took a prefix of the reply for all of it.
    for (const char *p = endOfFirstValue(text, text + size); p < text + size; ++p)
        if (!isJsonSpace(*p))
            std::abort();
    readAll(*json);
    if (json->is_array())
        for (const Json &element : *json)
            readAll(element);
    return 0;
}
