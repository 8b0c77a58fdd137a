#pragma once
// The main window's pieces that the stock-out page drives, standing alone for a page of its own.
#include <QAction>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include "app/cukuPage.h"

struct StockOutHost {
    QWidget owner;
    QToolButton NewSpeedButton15{&owner}, NewSpeedButton14{&owner}, NewSpeedButton6{&owner};
    QLabel Label13{&owner};
    QLabel panels[5];
    QAction N32{QStringLiteral("进出货管理")}, N38{QStringLiteral("进货管理")};

    TcukuHost host()
    {
        TcukuHost h;
        h.NewSpeedButton15 = &NewSpeedButton15;
        h.NewSpeedButton14 = &NewSpeedButton14;
        h.NewSpeedButton6 = &NewSpeedButton6;
        h.Label13 = &Label13;
        for (QLabel& p : panels)
            h.StatusBar1 << &p;
        h.N32 = &N32;
        h.N38 = &N38;
        return h;
    }
};
