// The about box: icon on the left, name and version text beside it, one OK button.
#include "platform/dialogs/QtAboutBox.h"

#include "platform/desktop/WindowFunctions.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>

namespace pomira {

// Builds a modal box on the stack, lays it out in a grid and returns once it is closed; the
// widgets are children of the box and go with it. The icon is drawn at twice the style's message
// box icon size and spans the name and version rows, and a null icon leaves its label empty. The
// name is set bold at 1.5 times the label's point size, and the version can be selected with the
// mouse for copying.
void QtAboutBox::show(const AboutRequest& request, QWidget* owner)
{
    QDialog box(owner);
    box.setWindowTitle(QStringLiteral("%1のﾊﾞｰｼﾞｮﾝ情報").arg(request.name));
    box.setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* icon = new QLabel(&box);
    const int side = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box) * 2;
    if (!request.icon.isNull())
        icon->setPixmap(request.icon.pixmap(side, side));
    icon->setAlignment(Qt::AlignTop);

    auto* name = new QLabel(request.name, &box);
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    name->setFont(big);
    auto* version = new QLabel(request.version, &box);
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);

    auto* grid = new QGridLayout(&box);
    grid->addWidget(icon, 0, 0, 2, 1);
    grid->addWidget(name, 0, 1);
    grid->addWidget(version, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setHorizontalSpacing(16);

    execReturningFocus(box);
}

} // namespace pomira
