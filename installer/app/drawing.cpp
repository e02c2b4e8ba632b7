/*
 * Paints the installer's own views with functions that keep no state between calls: each draws
 * from the painter's origin over the given size, taking colours and fonts from InstallerStyle. The
 * shapes build on each other, the logo on a card and the button on the focus ring. A button's
 * colours are chosen first by buttonLook and then handed to drawButton, so the painting itself
 * knows nothing of enabled or hovered. Pen, brush, font and antialiasing stay changed on the
 * painter afterwards.
 */
#include "installer/app/drawing.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>

#include "installer/app/installer_style.h"

namespace installer::app {
namespace {

constexpr int kSurfaceHeight = 620;

QPainterPath roundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A 1-pixel line along the inside of a rounded rectangle: the stroke runs half a pixel inside
// its edge, so that it covers whole pixels instead of two half-covered ones.
void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QColor& colour) {
    // A 48-pixel side is stroked from 0.5 to 47.5. The radius shrinks by the same half pixel, 6 to
    // 5.5, so that the line stays concentric with the filled corner.
    painter.strokePath(roundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5),
                       QPen(colour, 1));
}

// The colour blended toward white by `fraction`, alpha included.
QColor towardWhite(const QColor& colour, float fraction) {
    // At 0.12 a component of 0.10 becomes 0.10 * 0.88 + 0.12 = 0.208, while 1 stays 1, so an
    // opaque colour stays opaque.
    auto mix = [fraction](float component) { return component * (1 - fraction) + fraction; };
    return QColor::fromRgbF(mix(colour.redF()), mix(colour.greenF()), mix(colour.blueF()),
                            mix(colour.alphaF()));
}

}  // namespace

void drawSurface(QPainter& painter, QSize size, int top) {
    // The gradient is placed in the view's own coordinates: with `top` 100 it runs from -100 to
    // 520, so views stacked in the layout continue one another without a seam.
    QLinearGradient gradient(0, -top, 0, kSurfaceHeight - top);
    gradient.setColorAt(0, InstallerStyle::surfaceStart());
    gradient.setColorAt(1, InstallerStyle::surfaceEnd());
    painter.fillRect(QRect(QPoint(0, 0), size), gradient);
}

void drawRule(QPainter& painter, QSize size) {
    painter.fillRect(QRect(QPoint(0, 0), size), InstallerStyle::rule());
}

void drawCard(QPainter& painter, QSize size, bool tinted) {
    constexpr qreal kRadius = 6;
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF bounds(QPointF(0, 0), size);
    painter.fillPath(roundedRect(bounds, kRadius),
                     tinted ? InstallerStyle::tintedCard() : InstallerStyle::plainCard());
    // The border goes on after the fill, and its colour is translucent, so the card's tone shows
    // through it.
    strokeInside(painter, bounds, kRadius, InstallerStyle::rule());
}

void drawFocusRing(QPainter& painter, QSize size) {
    painter.setRenderHint(QPainter::Antialiasing);
    strokeInside(painter, QRectF(QPointF(0, 0), size).adjusted(4, 4, -4, -4), 3,
                 InstallerStyle::focusRing());
}

void drawDot(QPainter& painter, QSize size) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(InstallerStyle::accent());
    painter.drawEllipse(QRectF(QPointF(0, 0), size));
}

void drawLogo(QPainter& painter, QSize size, const QString& monogram) {
    drawCard(painter, size, true);
    // Multiplying first keeps the integer division useful: 128 * 20 / 48 gives 53, whereas 20 / 48
    // alone would be 0.
    painter.setFont(InstallerStyle::font(size.height() * 20 / 48, QFont::Bold));
    painter.setPen(InstallerStyle::accent());
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, monogram);
}

ButtonLook buttonLook(bool primary, bool enabled, bool hovered) {
    QColor base = primary ? InstallerStyle::accent() : InstallerStyle::secondaryFill();
    // Tested before the hover, so that a disabled button under the pointer still looks disabled.
    if (!enabled) return {withAlpha(base, 0.35f), InstallerStyle::line(), InstallerStyle::muted()};
    QColor title = primary ? InstallerStyle::primaryTitle() : InstallerStyle::white();
    if (hovered) return {towardWhite(base, 0.12f), InstallerStyle::accent(), title};
    return {base, InstallerStyle::line(), title};
}

void drawButton(QPainter& painter, QSize size, const QString& title, const ButtonLook& look,
                bool focused) {
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF bounds(QPointF(0, 0), size);
    QRectF shape = bounds.adjusted(1, 1, -1, -1);
    painter.fillPath(roundedRect(shape, 5), look.fill);
    strokeInside(painter, shape, 5, look.border);

    QFont font = InstallerStyle::font(14, QFont::DemiBold);
    QFontMetricsF metrics(font);
    qreal x = (bounds.width() - metrics.horizontalAdvance(title)) * 0.5;
    qreal top = (bounds.height() - metrics.height()) * 0.5;
    painter.setFont(font);
    painter.setPen(look.title);
    // Drawing at a point places the text's baseline there, hence the ascent added to the top.
    painter.drawText(QPointF(x, top + metrics.ascent()), title);

    if (focused) drawFocusRing(painter, size);
}

}  // namespace installer::app
