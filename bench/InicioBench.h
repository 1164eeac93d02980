#pragma once
// The start of the benchmarks over a balance database, whole process: DATABASE
// YEAR on the command line (usage and exit 2 otherwise), the windowing
// application, and the data module attached with company 1 active.
#include "Application.h"
#include "Udatamod.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

class InicioBench {
public:
    InicioBench(int& argc, char** argv) : m_argc(verificar(argc, argv)), m_app(argc, argv)
    {
        ctb::ui::setupApplication(m_app);
        ctb::db::ConnectionParams p;
        p.database = QString::fromLocal8Bit(argv[1]);
        m_dm = std::make_unique<ug::TdmGlobal>(p, m_dir.filePath("maquina.ini"));
        m_dm->AtivarEmpresa(1);
        m_ano = QByteArray(argv[2]).toInt();
    }
    ug::TdmGlobal& dm() { return *m_dm; }
    int ano() const { return m_ano; }

private:
    static int verificar(int argc, char** argv)
    {
        if (argc < 3) {
            std::fprintf(stderr, "usage: %s DATABASE YEAR\n", argv[0]);
            std::exit(2);
        }
        return argc;
    }
    int m_argc;
    QApplication m_app;
    QTemporaryDir m_dir;
    std::unique_ptr<ug::TdmGlobal> m_dm;
    int m_ano = 0;
};
