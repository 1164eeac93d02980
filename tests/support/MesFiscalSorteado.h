#pragma once
// Fiscal months drawn from a seed: two companies (1 on branch "01", 2 on branch
// "02"), March and April 2024, each company and month converted in a mode of
// its own, and documents of every kind the book takes (sales, purchases,
// returns, services given and taken, transport documents), each typed in the
// book-entry window, typed in the ISSQN window or converted from its invoice or
// CT-e; normal, cancelled or denied; optional fields (operation, accounting
// code, partner, product) filled or left empty; amounts of four places, IPI,
// ICMS withheld by substitution, IR and CSLL withheld.
//
// The draw (`SortearMesFiscal`) is a plain description, the same for a seed on
// every machine; `GravadorMesFiscal` writes it as users do: the registers the
// other modules keep (operations, partners, products, the second company) and
// the invoices and CT-e the commercial module issues straight into their
// tables, and every book line through the windows that type them and the
// conversion window, with their rules.

#include "Currency.h"
#include "FiscalFixture.h"
#include "UiDriver.h"
#include "Udatamod.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <vector>


namespace ctb::test {

enum class TipoSorteado { Venda, Compra, Devolucao, Servico, Conhecimento, ServicoTomado };
enum class ViaSorteada { Digitada, Iss, Convertida };
enum class SituacaoSorteada { Normal, Cancelada, Denegada };

// An invoice item, or a line typed for the document.
struct ItemSorteado {
    QString produto;  // empty: an item without product
    Currency valor;   // the goods or service, four places
    Currency aliquotaIcms, aliquotaIpi, aliquotaIss;
    bool isento = false;     // ICMS exempt: no base, the value in the exempt column
    Currency ir, csll;       // withheld on the item
    Currency baseSt, icmsSt; // ICMS withheld by substitution (typed lines)

    Currency icms() const;  // the ICMS the invoice or the line carries
    Currency ipi() const;
    Currency iss() const;
};

struct DocumentoSorteado {
    int empresa = 1;
    QString filial;  // the company's branch
    int mes = 3;     // of 2024
    TipoSorteado tipo = TipoSorteado::Venda;
    ViaSorteada via = ViaSorteada::Digitada;
    SituacaoSorteada situacao = SituacaoSorteada::Normal;
    QString numero, serie, modelo;
    QString parceiro;   // customer or supplier; empty only for a service taken
    QString operacao;   // empty: a typed line without operation (its CFOP typed)
    QString cfop;
    QString uf;         // the partner's
    int contaContabil = 0;  // typed in the line; 0: left empty
    QDate data;             // of the document (an exit's, or the day an entry was issued)
    QDate entrada;          // the day an entry came in (the exit's own date for exits)
    std::vector<ItemSorteado> itens;

    bool saida() const;
    bool contaComoSaida() const { return saida(); }
    // "103004 venda digitada normal …", for the run's record.
    QString descricao() const;
};

struct MesFiscalSorteado {
    std::uint64_t semente = 0;
    // LFOPERACAOITEM of each company and month: "O" item level, "S" per CFOP, "" classic.
    std::map<std::pair<int, int>, QString> modos;
    std::vector<DocumentoSorteado> documentos;

    static constexpr int Ano = 2024;
    static inline const std::vector<int> Empresas = {1, 2};
    static inline const std::vector<int> Meses = {3, 4};
    static QString Filial(int empresa) { return empresa == 1 ? QStringLiteral("01") : QStringLiteral("02"); }
    static QDate Inicio(int mes) { return QDate(Ano, mes, 1); }
    static QDate Fim(int mes) { return Inicio(mes).addMonths(1).addDays(-1); }

    QString descricao() const;
};

MesFiscalSorteado SortearMesFiscal(std::uint64_t semente);

// Writes a drawn month into the database `dm` holds, company 1 active before
// and after. The messages the runs show are collected (`mensagens`), and a
// document a window or the conversion refused is named in `recusas`: the
// month's invariants read both.
class GravadorMesFiscal {
public:
    GravadorMesFiscal(ug::TdmGlobal& dm, UiDriver& driver) : m_dm(dm), m_driver(driver), m_fx(dm.Database1) {}

    // The registers every drawn month uses: operations (5-digit codes, as the
    // book-entry window keeps what is typed), partners, products, company 2 with
    // its branch and chart, both companies' settings.
    void registros();
    void gravar(const MesFiscalSorteado& mes);

    QStringList mensagens;
    QStringList recusas;

private:
    void digitar(const DocumentoSorteado& d);
    void digitarIss(const DocumentoSorteado& d);
    void emitir(const DocumentoSorteado& d);
    void converter(int empresa, int mes, bool notas, bool conhecimentos);

    ug::TdmGlobal& m_dm;
    UiDriver& m_driver;
    FiscalFixture m_fx;
};

// The operation of each kind of document, as registered by `registros`.
namespace operacoes {
inline const QString Venda = QStringLiteral("00501"), VendaFora = QStringLiteral("00602"),
                     Compra = QStringLiteral("00101"), CompraFora = QStringLiteral("00201"),
                     CompraST = QStringLiteral("00140"), Devolucao = QStringLiteral("00121"),
                     Servico = QStringLiteral("00505"), Conhecimento = QStringLiteral("00535");
}

}  // namespace ctb::test
