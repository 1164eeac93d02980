#pragma once
// Invoices, transport documents and fiscal-book rows for the conversion's tests,
// written straight into a copy of the sample database. Every record has defaults,
// so a test states only what matters; the registers an invoice names (operation
// with its CFOP, partner, products) are made with their defaults when missing.

#include "Connection.h"

#include <QDate>
#include <QDateTime>
#include <optional>
#include <vector>

namespace ctb::test {

// Columns a test sets besides those a record names, by column name.
using Colunas = std::vector<std::pair<QString, db::Value>>;

// An operation (AFVC0901) and its CFOP (ALFC2101, made when missing).
struct Operacao {
    QString codigo = "501";
    QString cfop = "05102";
    QString tipo = "1";  // TIPO_OP: "5", "0", "A", "D" are entries; "0" and "C" move no goods
    QString servico = "N";
    QString calcPis = "N", calcCofins = "N";  // OFCALCPIS, OFCALCCOFINS
    int contaContabil = 0;
    Colunas colunas;  // further AFVC0901 columns
};

// A product (ACEC1101); tipo "7" is a service.
struct Produto {
    QString codigo = "P001";
    QString tipo = "1";  // COM_FAB_S_FS
    QString unidade = "UN";
    std::optional<Currency> icms, ipi;  // PERCENTUAL_ICMS, AIQ_IPI; none: null
    Colunas colunas;  // further ACEC1101 columns
};

// A customer (AUGC0301) or supplier (AUGC0501) with its state and municipality.
struct Parceiro {
    QString codigo = "00001";
    QString uf = "SC";
    QString municipio = "0001";  // AUGC1601
    QString nome;                // empty: "Cliente <code>" or "Fornecedor <code>"
    QString cnpj, ie;            // CGC_CNPJ, CLIE or FCNPJ_CIC, FIE; none when empty
};

// A payment-term table (AFVT0101).
struct TabelaPagamento {
    QString codigo = "01";
    int parcelas = 1;           // QUANTAS_VEZES
    QString diaInicial = "0";   // DIA__INICIAL
};

// The invoice an item refers to (MEITREFERENCIA...).
struct ReferenciaItem {
    QString documento, serie, local, cliente, operacao;
};

struct ItemNota {
    QString produto = "1001";   // empty: an item without product
    QString operacao;           // the item's operation (MEITCFOP); the invoice's when empty
    Currency total = Currency(100);
    std::optional<ReferenciaItem> referencia;
    Colunas colunas;  // further ACEM14IT columns
};

// An invoice or coupon (ACEM1401) with its items (ACEM14IT).
struct Nota {
    QString documento = "000001", cliente = "00001", serie = "1", operacao = "501", local = "01";
    QDate data = QDate(2024, 3, 10);
    QDate dataSaida = QDate(2024, 3, 10);
    QString entradaSaida = "S";
    QString operacaoP;       // "CA" cancelled
    QString tabVenc;         // payment-term table
    QString frete12;         // FRETE1_2
    Currency frete;
    QString freteIncluso;    // MEFRETEINCLUSO
    std::optional<int> caixa;
    Currency total = Currency(100);
    std::vector<ItemNota> itens = {ItemNota{}};
    QString calculoAutomatico;  // MECALCULOAUTOMATICO
    QString chaveNFe, chaveReferente;  // MENFEIDNOTA, MENFEIDNOTAREFERENTE
    QString modo;               // MEMODO
    Colunas colunas;            // further ACEM1401 columns
};

// A transport document (ACVC03TC).
struct Conhecimento {
    QString numero = "000001", serie = "1", modelo = "57", filial = "01", operacao = "501";
    QString expedidor = "00001", remetente = "00001";
    QString status = "Autorizado o uso do CT-e";
    QDateTime recebimento = QDateTime(QDate(2024, 3, 10), QTime(10, 0));
    Currency valor = Currency(100);
    QString modalidade = "P";
    QString anulado = "N";
    Colunas colunas;  // further ACVC03TC columns
};

// Fiscal-book rows made by hand, for the checks of the book's invariants. A zero
// code takes the next of the table's generator.
struct DocumentoLivro {
    int codigo = 0;
    QString operacao = "S";  // FMNFINDOPERACAO
    QString cancelado = "N";
    QString especie = "NF";
    QString documento, emitente, serie, modelo;  // MEDOCUMENTO, MEEMITENTE, MESERIE, FMNFMODELO
    QString indEmitente;                         // FMNFINDEMITENTE
    QDate dataDocumento, dataMovimento;          // FMNFDATADOCUMENTO, FMNFDATAMOVIMENTO
    Currency total;                              // FMNFTOTALDOCUMENTO
    Colunas colunas;                             // further ALFM20NF columns
};
struct ItemLivro {
    int documento = 0;
    int grupo = 1;
    std::optional<Currency> aliquota = Currency(17);
    QString cst = "000";
    QString cfop = "05102";
    Currency valor = Currency(100);
    Colunas colunas;  // further ALFM20IT columns
};
struct LinhaLivro {
    int documento = 0;
    int grupo = 1;
    std::optional<Currency> aliquota = Currency(17);
    QString cst = "000";
    QString cfop = "05102";
    QString movimento = "S";
    std::optional<QString> cancelado = QString("N");
    Currency valor = Currency(100);
    int empresa = 1;                                // IAUX2
    std::optional<QString> tipo = QString("IMP");   // AUX1, none: null
    std::optional<QDate> data;                      // DATA_DOC_FIS
    Currency base, icms, outras;                    // BASE_CALCULO, VL_ICMS, VL_OUTRAS
    QString numero, emitente, operacao;             // NUMERO_DOCUMENTO, EMITENTE, OPERACAO
    std::optional<QDate> dataMovimento;             // DATA_MOV_ENT
    QString serie, filial;                          // SERIE, FILIAL
    Currency isento;                                // VL_ISENTO
    Currency baseIpi, ipi, isentoIpi, outrasIpi;    // BASE_CALCULO_IPI, VALOR_IPI, ISENTO_IPI, OUTRAS_IPI
    Currency substituicao;                          // RICMS_SUBSTITUICAO
    Colunas colunas;                                // further ALFM2001 columns
};

class FiscalFixture {
public:
    explicit FiscalFixture(db::Connection& conexao) : m_c(conexao) {}

    void cfop(const QString& codigo, const QString& entradaSaida = "s");
    void operacao(const Operacao& o);
    void produto(const Produto& p);
    void cliente(const Parceiro& p);
    void fornecedor(const Parceiro& p);
    void tabela(const TabelaPagamento& t);
    // The lines of every book document made of the kind the register `relatorio`
    // reads as its own: service lines ("ISS") for the ISSQN registers, goods
    // lines for the rest, which leave services out; for fixtures whose
    // documents every register reads.
    void linhasLidasPor(const QString& relatorio);
    void nota(const Nota& n);
    void conhecimento(const Conhecimento& c);

    int documentoLivro(const DocumentoLivro& d);
    int itemLivro(const ItemLivro& i);
    int linhaLivro(const LinhaLivro& l);

private:
    bool existe(const QString& tabela, const QString& coluna, const QString& codigo);
    // "update <tabela> set ... where <chave>": the record's further columns.
    void colunas(const QString& tabela, const Colunas& colunas, const QString& chave, const db::Params& valoresChave);
    db::Connection& m_c;
};

// The invariants of the book that readers rely on, broken for one document code:
// items or lines without their document, lines that are not exactly the groups
// of the document's items (group, ICMS rate, CST, CFOP), and lines whose
// movement, or an invoice's lines whose cancelled flag, differ from the
// document's. One text per fault; none for a sound document.
QStringList VerificaLivroFiscal(db::Connection& conexao, int fmnfcodigo);

}  // namespace ctb::test
