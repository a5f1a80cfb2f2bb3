// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QHash>
#include <QIconEngine>
#include <QPixmap>
#include <QString>
#include <utility>

// An icon drawn from two SVG drawings, one on a 16-pixel grid and one on a 48-pixel grid,
// each used at the sizes that land on its own grid. A size is rendered the first time it
// is asked for and kept: a state change or a repaint renders nothing again, and sizes
// nobody asks for cost no memory.
class CSvgIconEngine final : public QIconEngine {
public:
    CSvgIconEngine(QString strSmall, QString strLarge);

    void paint(QPainter* pPainter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    QPixmap Rendered(int nPixels);

    QString m_strSmall;
    QString m_strLarge;
    QHash<int, QPixmap> m_rendered;  // by edge in device pixels
    QHash<std::pair<int, int>, QPixmap> m_generated;  // disabled and selected, by edge and mode
    qint64 m_nPaletteKey = 0;                         // of the palette m_generated was made with
};
