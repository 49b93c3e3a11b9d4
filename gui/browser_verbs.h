// Verbs that are no commands but actions of a browser: ブラウザ1を更新 reloads,
// 中止 stops, 検索 and ホーム open the search and home pages.
#pragma once

namespace vks {
class VKS;
}

namespace vks::gui {

// Whether the statement's "を" object is a browser that took its verb.
bool runBrowserVerb(VKS& engine);

}  // namespace vks::gui
