/*
 * Each widget paints itself through the shared drawing functions at its current size; a band adds
 * its starting row.
 */
#include "installer/app/installer_surface.h"

#include <QPainter>

#include "installer/app/drawing.h"

namespace installer::app {

void InstallerSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawSurface(painter, size(), top_);
}

void InstallerRule::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawRule(painter, size());
}

}  // namespace installer::app
