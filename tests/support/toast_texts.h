#pragma once
// The messages of the toasts a toast system holds, oldest first: what a test reads
// of them (none without a toast system).
#include <string>
#include <vector>

#include "platform/ui/text.h"
#include "ui/toast.h"
#include "ui/toast_item.h"
#include "ui/toast_system.h"

namespace testing_support {

inline std::vector<std::string> ToastTexts(const ToastSystem* toasts) {
    std::vector<std::string> out;
    if (toasts)
        for (const auto& toast : toasts->toastQueue)
            if (toast->toastItem) out.push_back(toast->toastItem->text->text);
    return out;
}

inline std::string LastToastText(const ToastSystem* toasts) {
    std::vector<std::string> all = ToastTexts(toasts);
    return all.empty() ? std::string() : all.back();
}

}  // namespace testing_support
