// Backend records from any reply: reading never crashes, and a record that
// was read writes back to JSON that reads and writes to the same JSON.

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

#include <cstdint>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    const std::optional<Json> json = parseJsonText(text, text + size);
    if (!json)
        return 0;
    readAll(*json);
    if (json->is_array())
        for (const Json &element : *json)
            readAll(element);
    return 0;
}
