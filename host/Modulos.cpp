#include "Modulos.h"

#include <QCoreApplication>
#include <QDir>
#include <dlfcn.h>

Modulo::~Modulo()
{
    // The modules stay loaded until the process ends: Qt and the database client
    // keep state in them that outlives the main window.
}

bool Modulo::carregar(const QString& path)
{
    m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_GLOBAL);
    if (!m_handle) {
        m_erro = QString::fromLocal8Bit(dlerror());
        return false;
    }
    return true;
}

void* Modulo::endereco(const char* name) const { return m_handle ? dlsym(m_handle, name) : nullptr; }

QString caminhoModulo(const QString& fileName)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
}
