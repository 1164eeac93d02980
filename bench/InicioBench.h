#pragma once
// The start of the benchmarks over a database, whole process: DATABASE and the
// program's own arguments on the command line (usage and exit 2 when fewer than
// `obrigatorios` are given), the windowing application, and the data module
// attached with company 1 active. A server's password comes from CTB_DB_PASSWORD.
#include "Application.h"
#include "Udatamod.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

class InicioBench {
public:
    InicioBench(int& argc, char** argv, int obrigatorios = 2, const char* uso = "DATABASE YEAR")
        : m_argc(verificar(argc, argv, obrigatorios, uso)), m_app(argc, argv)
    {
        ctb::ui::setupApplication(m_app);
        ctb::db::ConnectionParams p;
        p.database = QString::fromLocal8Bit(argv[1]);
        p.password = qEnvironmentVariable("CTB_DB_PASSWORD");  // only a server asks for it
        m_dm = std::make_unique<ug::TdmGlobal>(p, m_dir.filePath("maquina.ini"));
        m_dm->AtivarEmpresa(1);
        m_ano = argc > 2 ? QByteArray(argv[2]).toInt() : 0;
    }
    ug::TdmGlobal& dm() { return *m_dm; }
    int ano() const { return m_ano; }
    QString arquivo(const QString& nome) const { return m_dir.filePath(nome); }

private:
    static int verificar(int argc, char** argv, int obrigatorios, const char* uso)
    {
        if (argc < obrigatorios + 1) {
            std::fprintf(stderr, "usage: %s %s\n", argv[0], uso);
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
