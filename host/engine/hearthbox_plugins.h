/* The eight native plug-ins: each registers itself with the registrar the
 * engine gives for its name. The host links them at load time. */
#ifndef HEARTHBOX_PLUGINS_H
#define HEARTHBOX_PLUGINS_H

#include "hearthbox_engine.h"

#ifdef __cplusplus
extern "C" {
#endif

HB_ENGINE_API void HbFileDropTargetPluginRegister(HbPluginRegistrarRef registrar);
HB_ENGINE_API void HbFileSelectorPluginRegister(HbPluginRegistrarRef registrar);
HB_ENGINE_API void HbSecureStoragePluginRegister(HbPluginRegistrarRef registrar);
HB_ENGINE_API void HbEngineContextPluginRegister(HbPluginRegistrarRef registrar);
HB_ENGINE_API void HbLocalAuthPluginRegister(HbPluginRegistrarRef registrar);
HB_ENGINE_API void HbShareSheetPluginRegister(HbPluginRegistrarRef registrar);
HB_ENGINE_API void HbClipboardPluginRegister(HbPluginRegistrarRef registrar);
HB_ENGINE_API void HbLinkLauncherPluginRegister(HbPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif
