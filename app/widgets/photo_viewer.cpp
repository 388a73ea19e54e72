/*
 * Shows one photo by painting it as the widget's background, with the buttons and labels laid out
 * over it as child widgets. The constructor builds these and starts the decoding; until the result
 * arrives paintEvent() draws plain black, and afterwards the photo or the broken symbol. A left
 * click on the picture and the back button both end in goBack(), which queues the owner's
 * callback.
 */
#include "widgets/photo_viewer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/compliance_mark.h"
#include "widgets/line_icons.h"
#include "widgets/photo_image.h"

namespace quorvel {

namespace {
const QColor kBrokenSymbol(0x9E, 0x9E, 0x9E);
constexpr int kMargin = 12;
}  // namespace

PhotoViewer::PhotoViewer(QString path, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), m_path(std::move(path)), m_onBack(std::move(onBack)) {
    auto* back = new QPushButton(lineIcon(LineIcon::VideoCamera, 20, Qt::white),
                                 QStringLiteral("返回实时画面"), this);
    back->setObjectName(QStringLiteral("backToLive"));
    back->setProperty("filled", true);
    back->setIconSize(QSize(20, 20));
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QPushButton::clicked, this, &PhotoViewer::goBack);

    auto* name = new QLabel(fileNameOf(m_path), this);
    name->setObjectName(QStringLiteral("fileName"));
    // On a dark pill, so that it reads over the white of an ID photo too.
    name->setStyleSheet(
        QStringLiteral("color: white; font-size: 14px; padding: 4px 12px;"
                       " border-radius: 12px; background: rgba(0, 0, 0, 140);"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(8);
    m_actions->addWidget(back);
    m_actions->addStretch();
    layout->addLayout(m_actions);
    layout->addStretch();
    // The checks the photo failed, in amber above its name.
    const QString failures = complianceFailureText(complianceFailuresOf(m_path));
    if (!failures.isEmpty()) {
        auto* failed = new QLabel(failures, this);
        failed->setObjectName(QStringLiteral("failedChecks"));
        failed->setStyleSheet(QStringLiteral("color: black; font-size: 14px; padding: 4px 12px;"
                                             " border-radius: 12px; background: %1;")
                                  .arg(kComplianceAmber.name()));
        layout->addWidget(failed, 0, Qt::AlignHCenter);
    }
    layout->addWidget(name, 0, Qt::AlignHCenter);

    // Width 0 decodes at the photo's own size; fitting happens while painting, so a resized window
    // needs no new decoding.
    decodePhotoAsync(this, m_path, 0, [this](const QImage& image) {
        m_image = image;
        // A null image counts as broken only once it has been delivered, which keeps the symbol
        // away while decoding still runs.
        m_broken = image.isNull();
        update();
    });
}

QPushButton* PhotoViewer::addButton(const QIcon& icon, const QString& text,
                                    std::function<void()> onClick) {
    auto* button = new QPushButton(icon, text, this);
    button->setProperty("filled", true);
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    // Queued, so that the button has finished handling its click before onClick can delete it with
    // the viewer.
    connect(button, &QPushButton::clicked, this, std::move(onClick), Qt::QueuedConnection);
    // The stretch stays the last item: with the back button and the stretch the count is 2, so the
    // first added button goes to index 1 and the next to 2.
    m_actions->insertWidget(m_actions->count() - 1, button);
    return button;
}

QString PhotoViewer::fileNameOf(const QString& path) {
    // For "a\b/c.jpg" the separators are at 1 and 3, so the name starts at 4. Without either both
    // searches give -1 and the whole path is returned.
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

void PhotoViewer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A photo of 4000 × 3000 in a widget of 800 × 800 is drawn at 800 × 600, with 100 pixels
        // of black above and below.
        painter.drawImage(placeImage(m_image.size(), QRectF(rect()), Qt::KeepAspectRatio), m_image);
    } else if (m_broken) {
        QRectF symbol(0, 0, 64, 64);
        symbol.moveCenter(QRectF(rect()).center());
        paintLineIcon(painter, LineIcon::BrokenImage, symbol, kBrokenSymbol);
    }
}

void PhotoViewer::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
}

void PhotoViewer::mouseReleaseEvent(QMouseEvent* event) {
    // The release may come from outside the widget, since the mouse stays with it after a press;
    // dragging out thus cancels the click.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        goBack();
}

void PhotoViewer::goBack() {
    // Bound to the viewer, so a callback still queued when the viewer is deleted never runs.
    if (m_onBack)
        QMetaObject::invokeMethod(this, m_onBack, Qt::QueuedConnection);
}

}  // namespace quorvel
