// A MessageService for the benchmarks: every box answers OK at once; the last text is kept.
#pragma once

#include "platform/desktop/MessageService.h"

#include <QString>

namespace pomira::bench {

class SilentMessages : public MessageService {
public:
    MessageAnswer show(const MessageBoxRequest& request, QWidget*) override
    {
        last = request.text;
        return MessageAnswer::Ok;
    }

    QString last;
};

} // namespace pomira::bench
