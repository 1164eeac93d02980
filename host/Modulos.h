#pragma once
// The two modules the main program loads at run time, and their exports by name.

#include <QString>

class Modulo {
public:
    Modulo() = default;
    ~Modulo();
    Modulo(const Modulo&) = delete;
    Modulo& operator=(const Modulo&) = delete;

    // Loads the library; false with erro() saying why.
    bool carregar(const QString& path);
    const QString& erro() const { return m_erro; }
    // The export, or null when the module does not have it.
    template <class F>
    F* simbolo(const char* name) const
    {
        return reinterpret_cast<F*>(endereco(name));
    }

private:
    void* endereco(const char* name) const;
    void* m_handle = nullptr;
    QString m_erro;
};

// Where the modules live: beside the program.
QString caminhoModulo(const QString& fileName);
