// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/SvgIconEngine.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <algorithm>

namespace {
// The sizes a window manager or tray host is offered.
const QList<QSize> kOffered{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {96, 96}, {128, 128}, {256, 256}};
}  // namespace

CSvgIconEngine::CSvgIconEngine(QString strSmall, QString strLarge)
    : m_strSmall(std::move(strSmall)), m_strLarge(std::move(strLarge))
{
}

QPixmap CSvgIconEngine::Rendered(int nPixels)
{
    auto it = m_rendered.constFind(nPixels);
    if (it != m_rendered.constEnd())
        return *it;
    // 16 and 32 pixels are the small drawing's grid; 24 and from 48 up the large one's.
    const bool bLarge = nPixels >= 48 || nPixels % 24 == 0;
    QSvgRenderer renderer(bLarge ? m_strLarge : m_strSmall);
    QPixmap pixmap(nPixels, nPixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    m_rendered.insert(nPixels, pixmap);
    return pixmap;
}

QPixmap CSvgIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/)
{
    const int nPixels = std::min(size.width(), size.height());
    if (nPixels <= 0)
        return {};
    if (mode != QIcon::Disabled && mode != QIcon::Selected)
        return Rendered(nPixels);
    // A disabled tool button is painted again on every hover: its look is kept too, as
    // long as the palette it was made from.
    const QPalette palette = QGuiApplication::palette();
    if (palette.cacheKey() != m_nPaletteKey) {
        m_generated.clear();
        m_nPaletteKey = palette.cacheKey();
    }
    const auto key = std::make_pair(nPixels, static_cast<int>(mode));
    auto it = m_generated.constFind(key);
    if (it == m_generated.constEnd()) {
        QStyleOption option;
        option.palette = palette;
        it = m_generated.insert(key, QApplication::style()->generatedIconPixmap(mode, Rendered(nPixels), &option));
    }
    return *it;
}

void CSvgIconEngine::paint(QPainter* pPainter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal dRatio = pPainter->device() ? pPainter->device()->devicePixelRatioF() : 1.0;
    QPixmap pm = pixmap(rect.size() * dRatio, mode, state);
    pm.setDevicePixelRatio(dRatio);
    pPainter->drawPixmap(rect, pm);
}

QSize CSvgIconEngine::actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/)
{
    const int nPixels = std::min(size.width(), size.height());
    return {nPixels, nPixels};
}

QList<QSize> CSvgIconEngine::availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/)
{
    return kOffered;
}

QIconEngine* CSvgIconEngine::clone() const
{
    return new CSvgIconEngine(*this);
}

QString CSvgIconEngine::key() const
{
    return QStringLiteral("KestrelonSvg");
}
