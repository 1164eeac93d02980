#pragma once
// The floors' statements through the engine's own interface: one prepared
// statement, its input set by position, a select read as its first whole number
// or as a cursor of rows; and the data module over a copy of the sample
// database with its forced writes turned off.
#include "ConnectionParams.h"
#include "SampleDatabase.h"
#include "SemEscritaForcada.h"
#include "Udatamod.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <firebird/Interface.h>
#include <ibase.h>
#include <functional>
#include <initializer_list>
#include <memory>
#include <variant>
#include <vector>

namespace bench {

// Days since 17/11/1858, as the engine keeps dates.
inline ISC_DATE diasMotor(const QDate& d) { return ISC_DATE(QDate(1858, 11, 17).daysTo(d)); }

struct Data {
    ISC_DATE dias;
};

struct Momento {
    ISC_TIMESTAMP valor;
    explicit Momento(const QDateTime& t)
        : valor{diasMotor(t.date()), ISC_TIME(t.time().msecsSinceStartOfDay()) * 10}
    {
    }
};

// Runs a floor; an engine failure skips the benchmark with the engine's text.
inline void semFalhaDoMotor(benchmark::State& state, const std::function<void()>& piso)
{
    try {
        piso();
    } catch (const Firebird::FbException& e) {
        char texto[1024];
        Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        state.SkipWithError(texto);
    }
}

using ctb::test::semEscritaForcada;

// The data module over a copy of the sample database named `nome`, company 1
// active; forced writes off unless ESCRITA_FORCADA=1.
inline std::unique_ptr<ug::TdmGlobal> dadosSobreCopia(const QString& nome, const QTemporaryDir& dir)
{
    const ctb::db::ConnectionParams p = ctb::test::sampleDatabase(nome);
    if (qEnvironmentVariableIntValue("ESCRITA_FORCADA") == 0)
        semEscritaForcada(p);
    auto dm = std::make_unique<ug::TdmGlobal>(p, dir.filePath(QStringLiteral("maquina.ini")));
    dm->AtivarEmpresa(1);
    return dm;
}

class Preparado {
public:
    using Valor = std::variant<std::monostate, std::int64_t, QByteArray, Data, Momento>;
    Preparado(Firebird::ThrowStatusWrapper& st, Firebird::IAttachment* att, Firebird::ITransaction* tra, const char* sql)
        : m_st(st), m_stmt(att->prepare(&st, tra, 0, sql, 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA)),
          m_in(m_stmt->getInputMetadata(&st)), m_out(m_stmt->getOutputMetadata(&st)),
          m_buf(std::max(1u, m_in->getMessageLength(&st))), m_res(std::max(1u, m_out->getMessageLength(&st)))
    {
    }
    // Never throws: it also runs while a failure unwinds, and a throw from a
    // destructor ends the program before the failure's text is shown.
    ~Preparado()
    {
        Firebird::CheckStatusWrapper st(Firebird::fb_get_master_interface()->getStatus());
        if (m_rs)
            m_rs->close(&st);
        m_in->release();
        m_out->release();
        st.init();
        m_stmt->free(&st);
        if (st.getState() & Firebird::IStatus::STATE_ERRORS)
            m_stmt->release();
        st.dispose();
    }
    Preparado(const Preparado&) = delete;
    Preparado& operator=(const Preparado&) = delete;

    // Runs with the values; a select gives its first column as a whole number.
    std::int64_t run(Firebird::ITransaction* tra, std::initializer_list<Valor> valores)
    {
        entrada(valores.begin(), valores.end());
        if (m_out->getCount(&m_st) == 0) {
            m_stmt->execute(&m_st, tra, m_in, m_buf.data(), nullptr, nullptr);
            return 0;
        }
        abrirCom(tra);
        const std::int64_t r = proxima() ? inteiro(0) : 0;
        fechar();
        return r;
    }

    // A cursor over the rows, read with proxima() and the column readers.
    void abrir(Firebird::ITransaction* tra, const std::vector<Valor>& valores)
    {
        entrada(valores.begin(), valores.end());
        abrirCom(tra);
    }
    bool proxima() { return m_rs->fetchNext(&m_st, m_res.data()) == Firebird::IStatus::RESULT_OK; }
    void fechar()
    {
        m_rs->close(&m_st);
        m_rs = nullptr;
    }
    unsigned colunas() { return m_out->getCount(&m_st); }
    // An output column's position by its name; -1 when there is none.
    int coluna(const char* nome)
    {
        for (unsigned c = 0; c < colunas(); ++c)
            if (qstricmp(m_out->getAlias(&m_st, c), nome) == 0)
                return int(c);
        return -1;
    }
    bool nulo(unsigned c)
    {
        short n;
        std::memcpy(&n, m_res.data() + m_out->getNullOffset(&m_st, c), sizeof n);
        return n != 0;
    }
    // A whole number or a number's raw digits (see escala); 0 when null.
    std::int64_t inteiro(unsigned c)
    {
        if (nulo(c))
            return 0;
        const unsigned char* at = m_res.data() + m_out->getOffset(&m_st, c);
        switch (m_out->getLength(&m_st, c)) {
        case 2: {
            short v;
            std::memcpy(&v, at, 2);
            return v;
        }
        case 4: {
            int v;
            std::memcpy(&v, at, 4);
            return v;
        }
        default: {
            std::int64_t v;
            std::memcpy(&v, at, 8);
            return v;
        }
        }
    }
    // A number's raw digits moved to `casas` decimal places, cut.
    std::int64_t numero(unsigned c, int casas)
    {
        std::int64_t v = inteiro(c);
        for (int e = -m_out->getScale(&m_st, c); e < casas; ++e)
            v *= 10;
        for (int e = -m_out->getScale(&m_st, c); e > casas; --e)
            v /= 10;
        return v;
    }
    // A text column, trailing blanks off; empty when null.
    QByteArray texto(unsigned c)
    {
        if (nulo(c))
            return {};
        const unsigned char* at = m_res.data() + m_out->getOffset(&m_st, c);
        QByteArray t;
        if ((m_out->getType(&m_st, c) & ~1u) == SQL_VARYING) {
            unsigned short len;
            std::memcpy(&len, at, 2);
            t = QByteArray(reinterpret_cast<const char*>(at + 2), len);
        } else {
            t = QByteArray(reinterpret_cast<const char*>(at), int(m_out->getLength(&m_st, c)));
        }
        while (t.endsWith(' '))
            t.chop(1);
        return t;
    }
    // The day of a date or timestamp column.
    Data data(unsigned c)
    {
        Data d{};
        std::memcpy(&d.dias, m_res.data() + m_out->getOffset(&m_st, c), 4);
        return d;
    }

private:
    template <typename It>
    void entrada(It inicio, It fim)
    {
        unsigned i = 0;
        for (It v = inicio; v != fim; ++v, ++i) {
            unsigned char* at = m_buf.data() + m_in->getOffset(&m_st, i);
            short nulo = std::holds_alternative<std::monostate>(*v) ? -1 : 0;
            std::memcpy(m_buf.data() + m_in->getNullOffset(&m_st, i), &nulo, sizeof nulo);
            if (auto* n = std::get_if<std::int64_t>(&*v)) {
                const unsigned tamanho = m_in->getLength(&m_st, i);
                if (tamanho == 2) {
                    const short s = short(*n);
                    std::memcpy(at, &s, 2);
                } else if (tamanho == 4) {
                    const int s = int(*n);
                    std::memcpy(at, &s, 4);
                } else {
                    std::memcpy(at, n, 8);
                }
            } else if (auto* t = std::get_if<QByteArray>(&*v)) {
                const unsigned tamanho = m_in->getLength(&m_st, i);
                if ((m_in->getType(&m_st, i) & ~1u) == SQL_TEXT) {
                    // Fixed width: blank-padded.
                    std::memset(at, ' ', tamanho);
                    std::memcpy(at, t->constData(), std::min<unsigned>(tamanho, t->size()));
                } else {
                    const unsigned short len = std::min<unsigned>(tamanho, t->size());
                    std::memcpy(at, &len, 2);
                    std::memcpy(at + 2, t->constData(), len);
                }
            } else if (auto* d = std::get_if<Data>(&*v)) {
                std::memcpy(at, &d->dias, 4);
            } else if (auto* m = std::get_if<Momento>(&*v)) {
                std::memcpy(at, &m->valor, sizeof m->valor);
            }
        }
    }
    void abrirCom(Firebird::ITransaction* tra)
    {
        m_rs = m_stmt->openCursor(&m_st, tra, m_in, m_buf.data(), m_out, 0);
    }

    Firebird::ThrowStatusWrapper& m_st;
    Firebird::IStatement* m_stmt;
    Firebird::IMessageMetadata *m_in, *m_out;
    std::vector<unsigned char> m_buf, m_res;
    Firebird::IResultSet* m_rs = nullptr;
};

// One entry with a group of its own as the monthly routines post it, each
// statement prepared once: the sequence and group generators, the entry
// routine's 25-column insert, the group row and the entry's update.
struct PisoLancamento {
    PisoLancamento(Firebird::ThrowStatusWrapper& st, Firebird::IAttachment* att, Firebird::ITransaction* tra)
        : sequencia(st, att, tra, "select gen_id(GEN_LCSEQUENCIA, 1) from rdb$database"),
          grupoNovo(st, att, tra, "select gen_id(GEN_LCRECODIGO, 1) from rdb$database"),
          lancamento(st, att, tra,
                     "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCHISTORICO, LCVALORDEBITO, LCVALORCREDITO, "
                     "LCDATALANCAMENTO, LCDOCUMENTO, LCCONTRAPARTIDA, LCCONTRAPARTIDASEQ, PACODIGO, HCCODIGO, CCCODIGO, "
                     "XMCODIGO, XMCONTRAPARTIDA, FMNFCODIGO, FMNFMEITCFOP, LCTIPO, LCMOVIMENTOTIPO, LCDATAINCLUSAO, "
                     "LCID, LCLOCAL, LCEMITENTE, PGSEQUENCIA, CRSEQUENCIA) "
                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          membro(st, att, tra,
                 "insert into ACBM19LCRE (LCRECODIGO, PACODIGO, LCCODIGO, LCCONTRAPARTIDASEQ) values (?, ?, ?, ?)"),
          grupo(st, att, tra, "update ACBM19LC set LCRECODIGO = ? where PACODIGO = ? and LCSEQUENCIA = ?")
    {
    }
    Preparado sequencia, grupoNovo, lancamento, membro, grupo;
};

// A debit and credit pair as the monthly routines post it, statement by
// statement, each prepared once: the sequence and group generators, the entry
// routine's 25-column insert twice, the two group rows, the three updates; with
// `unidades` inside the pair's savepoint (the document's is the caller's).
class PisoPar {
public:
    struct Par {
        std::int64_t contaP, contaC;  // the "P" row's account and the "C" row's
        bool pNoDebito = true;        // the "P" row carries the debit
        std::int64_t valor = 0;       // four decimal places, cut to cents
        Data data{};
        QByteArray documento, historico, origem;
        std::int64_t empresa = 1, lote = 0;
        std::int64_t vinculo = 0;  // FMNFCODIGO of both rows, 0: none
        QByteArray vinculoTexto;   // FMNFMEITCFOP of both rows, empty: none
    };
    PisoPar(Firebird::ThrowStatusWrapper& st, Firebird::IAttachment* att, Firebird::ITransaction* tra, bool unidades)
        : documentoAbre(st, att, tra, "SAVEPOINT UOW_1"), documentoFecha(st, att, tra, "RELEASE SAVEPOINT UOW_1"),
          m_unidades(unidades), m_sequencia(st, att, tra, "select gen_id(GEN_LCSEQUENCIA, 1) from rdb$database"),
          m_grupoNovo(st, att, tra, "select gen_id(GEN_LCRECODIGO, 1) from rdb$database"),
          m_grupoDe(st, att, tra, "select first 1 LCRECODIGO from ACBM19LCRE where PACODIGO = ? and LCCODIGO = ?"),
          m_lancamento(st, att, tra,
                       "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCHISTORICO, LCVALORDEBITO, LCVALORCREDITO, "
                       "LCDATALANCAMENTO, LCDOCUMENTO, LCCONTRAPARTIDA, LCCONTRAPARTIDASEQ, PACODIGO, HCCODIGO, CCCODIGO, "
                       "XMCODIGO, XMCONTRAPARTIDA, FMNFCODIGO, FMNFMEITCFOP, LCTIPO, LCMOVIMENTOTIPO, LCDATAINCLUSAO, "
                       "LCID, LCLOCAL, LCEMITENTE, PGSEQUENCIA, CRSEQUENCIA) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          m_membro(st, att, tra,
                   "insert into ACBM19LCRE (LCRECODIGO, PACODIGO, LCCODIGO, LCCONTRAPARTIDASEQ) values (?, ?, ?, ?)"),
          m_grupo(st, att, tra, "update ACBM19LC set LCRECODIGO = ? where PACODIGO = ? and LCSEQUENCIA = ?"),
          m_contra(st, att, tra, "update ACBM19LC set LCCONTRAPARTIDASEQ = ? where PACODIGO = ? and LCSEQUENCIA = ?"),
          m_parAbre(st, att, tra, "SAVEPOINT UOW_2"), m_parFecha(st, att, tra, "RELEASE SAVEPOINT UOW_2"),
          m_hoje{diasMotor(QDate::currentDate())}
    {
    }
    // The "P" row's sequence.
    std::int64_t lancar(Firebird::ITransaction* tra, const Par& p)
    {
        const Preparado::Valor nulo;
        const std::int64_t zero = 0;
        if (m_unidades)
            m_parAbre.run(tra, {});
        const std::int64_t d = m_sequencia.run(tra, {});
        m_lancamento.run(tra, {d, p.contaP, p.lote, p.historico, p.pNoDebito ? p.valor : zero,
                               p.pNoDebito ? zero : p.valor, p.data, p.documento, p.contaC, zero, p.empresa, nulo, nulo,
                               nulo, nulo, vinculo(p), vinculoTexto(p), QByteArray("P"), p.origem, m_hoje, QByteArray("N"), nulo, nulo,
                               nulo, nulo});
        const std::int64_t g = m_grupoNovo.run(tra, {});
        m_membro.run(tra, {g, p.empresa, d, d});
        m_grupo.run(tra, {g, p.empresa, d});
        const std::int64_t c = m_sequencia.run(tra, {});
        m_lancamento.run(tra, {c, p.contaC, p.lote, p.historico, p.pNoDebito ? zero : p.valor,
                               p.pNoDebito ? p.valor : zero, p.data, p.documento, p.contaP, d, p.empresa, nulo, nulo,
                               nulo, nulo, vinculo(p), vinculoTexto(p), QByteArray("C"), p.origem, m_hoje, QByteArray("N"), nulo, nulo,
                               nulo, nulo});
        const std::int64_t g2 = m_grupoDe.run(tra, {p.empresa, d});
        m_membro.run(tra, {g2, p.empresa, c, d});
        m_grupo.run(tra, {g2, p.empresa, c});
        m_contra.run(tra, {c, p.empresa, d});
        if (m_unidades)
            m_parFecha.run(tra, {});
        return d;
    }
    // The run driver's unit per document around the pair.
    Preparado documentoAbre, documentoFecha;

private:
    static Preparado::Valor vinculo(const Par& p) { return p.vinculo ? Preparado::Valor(p.vinculo) : Preparado::Valor(); }
    static Preparado::Valor vinculoTexto(const Par& p)
    {
        return p.vinculoTexto.isEmpty() ? Preparado::Valor() : Preparado::Valor(p.vinculoTexto);
    }
    bool m_unidades;
    Preparado m_sequencia, m_grupoNovo, m_grupoDe, m_lancamento, m_membro, m_grupo, m_contra, m_parAbre, m_parFecha;
    Data m_hoje;
};

}  // namespace bench
