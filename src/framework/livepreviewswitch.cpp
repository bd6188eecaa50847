#include "framework/livepreview.h"

#include <QCheckBox>

namespace lanqi {

namespace {

// Every page's switch follows the setting.
class SwitchBoard : public QObject {
    Q_OBJECT
public:
    static SwitchBoard &instance()
    {
        static SwitchBoard board;
        return board;
    }
Q_SIGNALS:
    void changed(bool on);
};

} // namespace

bool livePreviewOn() { return Settings::isOn(keys::LivePreview); }

void setLivePreviewOn(bool on)
{
    if (on == livePreviewOn())
        return;
    Settings::setOn(keys::LivePreview, on);
    Q_EMIT SwitchBoard::instance().changed(on);
}

QCheckBox *livePreviewSwitch(QWidget *parent)
{
    auto *box = new QCheckBox(QStringLiteral("实时预览"), parent);
    box->setObjectName(QStringLiteral("实时预览"));
    box->setToolTip(QStringLiteral("打开的预览随输入自动更新"));
    // A click here must not take the focus from the box being typed in.
    box->setFocusPolicy(Qt::NoFocus);
    box->setChecked(livePreviewOn());
    QObject::connect(box, &QCheckBox::toggled, box, [](bool on) { setLivePreviewOn(on); });
    QObject::connect(&SwitchBoard::instance(), &SwitchBoard::changed, box, [box](bool on) {
        if (box->isChecked() != on)
            box->setChecked(on);
    });
    return box;
}

} // namespace lanqi

#include "livepreviewswitch.moc"
