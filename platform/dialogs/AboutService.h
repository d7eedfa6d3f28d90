// The modal box that shows a program's icon, name and version text.
#pragma once

#include <QIcon>
#include <QString>

class QWidget;

namespace pomira {

struct AboutRequest {
    QString name;
    QString version;
    QIcon icon;
};

class AboutService {
public:
    virtual ~AboutService() = default;
    // Shows the box modal to `owner` and returns when it is closed.
    virtual void show(const AboutRequest& request, QWidget* owner) = 0;
};

} // namespace pomira
