#include "uLFSintegraRegistros.h"

#include "SintegraCampos.h"
#include "SintegraLeiaute.h"

#include "uLFContaNosTotais.h"
#include "uLFDocumentosEmDobro.h"

#include "PtBr.h"
#include "Statement.h"
#include "TavoEst70.h"
#include "Udatamod.h"
#include "uFreteLivro.h"
#include "uGeraTexto.h"
#include "uMensagens.h"
#include "uModeloLivro.h"

#include <QDir>
#include <algorithm>
#include <functional>
#include <set>

namespace ctb::fiscal_books {

namespace {

constexpr int LarguraRegistro = 126;

// A declared line's direction, partner and date. A line without a book document
// (classic and per-CFOP conversions, lines typed in the book) is its own document:
// number, series, model, partner and dates are on the line.
#define CTB_OPERACAO "coalesce(D.FMNFINDOPERACAO, L.TIPO_MOVIMENTO_ESC)"
#define CTB_DATA                                                                                                   \
    "cast(case when D.FMNFCODIGO is null then case when L.TIPO_MOVIMENTO_ESC = 'S' then L.DATA_DOC_FIS else "      \
    "L.DATA_MOV_ENT end when D.FMNFINDOPERACAO = 'S' then D.FMNFDATADOCUMENTO else D.FMNFDATAMOVIMENTO end as date)"

// The partner and date of a document by its direction: the client and issue date
// of an exit, the supplier and entry date of anything else.
const char* const Parceiro = "\n"
                             "  case when " CTB_OPERACAO " = 'S' then C.CGC_CNPJ else F.FCNPJ_CIC end as CNPJ,\n"
                             "  case when " CTB_OPERACAO " = 'S' then C.CLIE else F.FIE end as IE,\n"
                             "  case when " CTB_OPERACAO " = 'S' then C.ESTADO else F.FUF end as UF,";
const char* const DataDocumento = "\n  " CTB_DATA " as DATA,";

// The joins and conditions of the declared lines: the active company's, dated
// in the period by their document, of an ICMS operation (a service line, "ISS",
// is not declared, as the ICMS registers leave it out), neither the line nor its
// document cancelled (a cancelled document is not declared). A denied one is,
// with its situation and no amounts.
QString linhasDeclaradas()
{
    return QStringLiteral("\n"
                          "  left join AUGC0301 C on C.CODIGO_CLIENTE = coalesce(D.MEEMITENTE, L.EMITENTE)\n"
                          "  left join AUGC0501 F on F.FCOD = coalesce(D.MEEMITENTE, L.EMITENTE)\n"
                          "where L.IAUX2 = :empresa\n"
                          "  and " CTB_DATA " between :inicio and :fim\n"
                          "  and %1 and %2\n"
                          "  and coalesce(L.AUX1, '') <> 'ISS'\n")
        .arg(frame::LinhaNaoCancelada(QStringLiteral("L")), frame::DocumentoNaoCancelado(QStringLiteral("D")));
}
// The line's situation: its document's, else its own.
const QString Situacao = frame::SituacaoDaLinha(QStringLiteral("L"), QStringLiteral("D"));

#undef CTB_OPERACAO
#undef CTB_DATA

QString listaSql(const QStringList& modelos)
{
    QStringList m;
    for (const QString& t : modelos)
        m << QStringLiteral("'%1'").arg(t);
    return m.join(QStringLiteral(", "));
}

// The columns of `alias` as the registers carry them: each amount to the cent
// (frame::Centavos), or summed so (frame::SomaCentavos), under its own name.
QString centavos(const char* alias, std::initializer_list<const char*> colunas,
                 QString (*regra)(const QString&) = frame::Centavos)
{
    QStringList out;
    for (const char* c : colunas)
        out << QStringLiteral("%1 as %2").arg(regra(QStringLiteral("%1.%2").arg(QLatin1String(alias), QLatin1String(c))),
                                               QLatin1String(c));
    return out.join(QStringLiteral(", "));
}
QString somaCentavos(const char* alias, std::initializer_list<const char*> colunas)
{
    return centavos(alias, colunas, frame::SomaCentavos);
}

bool somenteDigitos(const QString& campo)
{
    return std::all_of(campo.begin(), campo.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// What the file cannot declare as the book holds it, gathered while the records
// are made so that one refusal names every case, each kind on its own line.
class Recusas {
public:
    // The amount field. One that does not fit (negative, or wider than the field)
    // is named once per record and place, and stands as zeros meanwhile so that the
    // line keeps its width: the file is refused anyway.
    QString valor(Currency v, int largura, const QString& tipo, const QString& lugar, int casas = 2)
    {
        if (auto t = CampoValor(v, largura, casas))
            return *t;
        const QString onde = QStringLiteral("no registro %1 (%2)").arg(tipo, lugar);
        if (!m_lugaresValores.contains(onde)) {
            m_lugaresValores << onde;
            m_valores << onde + QStringLiteral(": ") + ptbr::formatNumber(v, QStringLiteral("#,##0.00"));
        }
        return QString(largura, u'0');
    }
    // The layout's numeric fields of a line, each of which must hold digits only.
    void numericos(const QString& tipo, const QString& linha, const QString& lugar)
    {
        for (const CampoNumerico& c : CamposNumericos(tipo)) {
            const QString campo = linha.mid(c.inicio - 1, c.largura);
            const QString caso = QStringLiteral("%1 \"%2\" do registro %3 (%4)")
                                     .arg(QString::fromUtf8(c.nome), campo, tipo, lugar);
            // Once per field, record and place: a document's items share their CFOP.
            if (!somenteDigitos(campo) && !m_numericos.contains(caso))
                m_numericos << caso;
        }
    }
    void incluir(const QString& texto) { m_outras << texto; }
    // Nothing is written when anything was gathered.
    void recusar() const
    {
        QStringList partes = m_outras;
        if (!m_valores.isEmpty())
            partes << QStringLiteral("Valor não cabe ") + m_valores.join(QStringLiteral("; ")) + u'.';
        if (!m_numericos.isEmpty())
            partes << QStringLiteral("Campo(s) numérico(s) sem número, que o leiaute não aceita: %1. Corrija-o(s) no "
                                     "documento de origem ou no livro fiscal.")
                          .arg(m_numericos.join(QStringLiteral(", ")));
        if (!partes.isEmpty())
            throw ArquivoRecusado((partes.join(u'\r') + QStringLiteral(" Arquivo não gerado.")).toStdString());
    }

private:
    QStringList m_outras, m_valores, m_lugaresValores, m_numericos;
};

// Documents the layout gives no record this file builds, told before the success
// with their count, their models and why.
class ForaDoArquivo {
public:
    void incluir(const QString& chave, const QString& modelo, DestinoModelo destino)
    {
        const QString m = ug::CodigoModelo(modelo);
        m_documentos.insert(chave);
        m_modelos.insert(m);
        if (destino == DestinoModelo::SemCodigo)
            m_semCodigo.insert(m);
        m_cfe = m_cfe || destino == DestinoModelo::CFe;
        m_60e61 = m_60e61 || destino == DestinoModelo::Registros60e61;
    }
    bool vazio() const { return m_documentos.empty(); }
    QString texto() const
    {
        QStringList porque;
        if (m_60e61)
            porque << QStringLiteral("cupons fiscais (2B, 2C, 2D, 2E) são declarados nos registros 60 e notas fiscais "
                                     "de venda a consumidor (02) e NFC-e (65) nos registros 61, que este arquivo não "
                                     "gera");
        if (m_cfe)
            porque << QStringLiteral("o CF-e (59) não tem registro no leiaute");
        if (!m_semCodigo.empty())
            porque << QStringLiteral("o leiaute não tem código nos registros 50 e 70 para o(s) modelo(s) %1")
                          .arg(QStringList(m_semCodigo.begin(), m_semCodigo.end()).join(QStringLiteral(", ")));
        return QStringLiteral("%1 documento(s) do período, de modelo(s) %2, não estão no arquivo: %3.")
            .arg(m_documentos.size())
            .arg(QStringList(m_modelos.begin(), m_modelos.end()).join(QStringLiteral(", ")),
                 porque.join(QStringLiteral("; ")));
    }

private:
    std::set<QString> m_documentos, m_modelos, m_semCodigo;
    bool m_cfe = false, m_60e61 = false;
};

// The company's register fields, as the active company's datasets hold them.
struct Empresa {
    QString cnpj, ie, nome, cidade, uf, fone, endereco, numero, complemento, bairro, cep, contato;
};

Empresa empresaAtiva()
{
    ug::TdmGlobal& g = *ug::dmGlobal;
    g.AbreEmpresa();
    g.AbreEmpProc();
    auto campo = [](db::Query& q, const char* nome) {
        if (q.isEmpty())
            return QString();
        const db::Field* f = q.findField(QLatin1String(nome));
        return f ? f->asString().trimmed() : QString();
    };
    Empresa e;
    e.cnpj = campo(g.quEmpresa, "CICCGC");
    e.ie = campo(g.quEmpresa, "INSC_EST");
    e.nome = campo(g.quEmpresa, "NOME");
    e.cidade = campo(g.quEmpresa, "CIDADE");
    e.uf = campo(g.quEmpresa, "ESTADO");
    e.fone = campo(g.quEmpresa, "FONE");
    e.endereco = campo(g.quEmpresa, "ENDERECO");
    e.numero = campo(g.quEmpresa, "NUMERO");
    e.bairro = campo(g.quEmpProc, "PAEMPBAIRRO");
    e.cep = campo(g.quEmpProc, "PAEMPCEP");
    e.complemento = g.ParametrosRelatorio().Complemento.trimmed();
    e.contato = g.ContatoSintegra().trimmed();
    return e;
}

// CNPJ and IE as records 10 and 90 both write them.
QString identificacao(const Empresa& e)
{
    return CampoZerosEsquerda(SomenteDigitos(e.cnpj), 14) + CampoTexto(SomenteDigitos(e.ie), 14);
}

QString registro10(const Empresa& e, const OpcoesSintegra& o)
{
    // 331: the structure of Conv. ICMS 76/03, every operation, a normal file.
    return QStringLiteral("10") + identificacao(e) + CampoTexto(e.nome, 35) + CampoTexto(e.cidade, 30) +
           CampoTexto(e.uf.left(2), 2) + CampoZerosEsquerda(SomenteDigitos(e.fone), 10) + CampoData(o.inicio) +
           CampoData(o.fim) + QStringLiteral("331");
}

QString registro11(const Empresa& e)
{
    return QStringLiteral("11") + CampoTexto(e.endereco, 34) + CampoZerosEsquerda(SomenteDigitos(e.numero), 5) +
           CampoTexto(e.complemento, 22) + CampoTexto(e.bairro, 15) + CampoZerosDireita(SomenteDigitos(e.cep), 8) +
           CampoTexto(e.contato, 28) + CampoZerosEsquerda(SomenteDigitos(e.fone), 12);
}

QString registro90(const Empresa& e, const std::map<QString, int>& registros, int linhas)
{
    QString r = QStringLiteral("90") + identificacao(e);
    for (const auto& [tipo, quantos] : registros)
        if (tipo != u"10" && tipo != u"11" && quantos > 0)
            r += tipo + CampoZerosEsquerda(QString::number(quantos), 8);
    r += QStringLiteral("99") + CampoZerosEsquerda(QString::number(linhas), 8);
    return CampoTexto(r, LarguraRegistro - 1) + u'1';
}

// One grouped row of a document, as both records read it.
struct LinhaDocumento {
    QString cnpj, ie, uf, operacao, emitente, modelo, serie, documento, cfop, cancelado, frete, situacao;
    QDate data;
    int codigo = 0;  // the book document; 0 for lines without one
    int linha = 0;   // one of its book lines
    Currency aliquota;
    Currency contabil, base, icms, isento, outras, ipi, isentoIpi, outrasIpi, baseIpi;

    explicit LinhaDocumento(const db::Statement& s)
    {
        auto t = [&](const char* c) { return s.value(QLatin1String(c)).asString().trimmed(); };
        auto v = [&](const char* c) { return s.value(QLatin1String(c)).asCurrency(); };
        cnpj = t("CNPJ"), ie = t("IE"), uf = t("UF"), operacao = t("FMNFINDOPERACAO");
        emitente = t("FMNFINDEMITENTE"), modelo = t("FMNFMODELO"), serie = t("MESERIE");
        documento = t("MEDOCUMENTO"), cfop = t("CODIGO_FISCAL"), cancelado = t("CANCELADO"), frete = t("FRETE");
        situacao = t("SITUACAO");
        data = s.value(QStringLiteral("DATA")).asDate();
        codigo = int(s.value(QStringLiteral("FMNFCODIGO")).asInt());
        linha = int(s.value(QStringLiteral("LINHA")).asInt());
        aliquota = v("ALIQ_ICMS");
        contabil = v("VALOR_CONTABIL"), base = v("BASE_CALCULO"), icms = v("VL_ICMS"), isento = v("VL_ISENTO");
        outras = v("VL_OUTRAS"), ipi = v("VALOR_IPI"), isentoIpi = v("ISENTO_IPI"), outrasIpi = v("OUTRAS_IPI");
        baseIpi = v("BASE_CALCULO_IPI");
    }

    bool saida() const { return operacao == u"S"; }
    bool negado() const { return situacao == frame::SituacaoDenegada; }
    // The records' situation field: "2" for a document whose use was denied, as
    // the layout has it; else the line's flag ("N": a cancelled one is not declared).
    QString situacaoArquivo() const { return negado() ? QStringLiteral("2") : cancelado; }
    // What the file declares of it: a denied document without amounts, so it
    // counts in no total of the file; the others as the book has them.
    LinhaDocumento declarada() const
    {
        LinhaDocumento d = *this;
        if (negado()) {
            d.contabil = d.base = d.icms = d.isento = d.outras = Currency();
            d.ipi = d.isentoIpi = d.outrasIpi = d.baseIpi = Currency();
        }
        return d;
    }
    // The company issued it unless the document says a third party did; an entry
    // that says nothing is a supplier's.
    QString indicadorEmitente() const
    {
        return emitente == u"1" || (emitente.isEmpty() && !saida()) ? QStringLiteral("T") : QStringLiteral("P");
    }
    // Rows of one document share it: its code, or for a line without a book
    // document what the file says of it.
    QString chave() const
    {
        if (codigo != 0)
            return QString::number(codigo);
        return QStringList{documento, serie, modelo, cnpj, operacao, data.toString(Qt::ISODate)}.join(u'|');
    }
    // Where a record of it is, in a message.
    QString lugar() const { return QStringLiteral("documento ") + documento; }
    // What names it in a message.
    QString nome() const
    {
        return QStringLiteral("%1 série %2 de %3").arg(documento, serie, data.toString(QStringLiteral("dd/MM/yyyy")));
    }
    // The sums of another row of the same document and CFOP (records 51 and 70).
    void somar(const LinhaDocumento& o)
    {
        contabil += o.contabil, base += o.base, icms += o.icms, isento += o.isento, outras += o.outras;
        ipi += o.ipi, isentoIpi += o.isentoIpi, outrasIpi += o.outrasIpi, baseIpi += o.baseIpi;
    }
};

QString registro50(const LinhaDocumento& d, Recusas& r)
{
    auto v = [&](Currency x, int largura) { return r.valor(x, largura, QStringLiteral("50"), d.lugar()); };
    return QStringLiteral("50") + CampoZerosEsquerda(SomenteDigitos(d.cnpj), 14) + CampoIeOuIsento(d.ie) +
           CampoData(d.data) + CampoTexto(d.uf, 2) + CampoTexto(d.modelo, 2) + CampoSerie(d.serie) +
           CampoNumero(d.documento) + CampoCfop(d.cfop) + d.indicadorEmitente() + v(d.contabil, 13) + v(d.base, 13) +
           v(d.icms, 13) + v(d.isento, 13) + v(d.outras, 13) + v(d.aliquota, 4) + CampoTexto(d.situacaoArquivo(), 1);
}

// The CFOP's part of the document (what its records 50 add up to), so a
// document's records 51 add up to what the file declares of it once.
QString registro51(const LinhaDocumento& d, Recusas& r)
{
    auto v = [&](Currency x, int largura) { return r.valor(x, largura, QStringLiteral("51"), d.lugar()); };
    return QStringLiteral("51") + CampoZerosEsquerda(SomenteDigitos(d.cnpj), 14) + CampoIeOuIsento(d.ie) +
           CampoData(d.data) + CampoTexto(d.uf, 2) + CampoSerie(d.serie) + CampoNumero(d.documento) +
           CampoCfop(d.cfop) + v(d.contabil, 13) + v(d.ipi, 13) + v(d.isentoIpi, 13) + v(d.outrasIpi, 13) +
           QString(20, u' ') + CampoTexto(d.situacaoArquivo(), 1);
}

// A transport document by CFOP: series of one character and subseries of two,
// CIF "1" when its issuer pays the freight, FOB "2" when its recipient does,
// "0" otherwise or when the book does not say.
QString registro70(const LinhaDocumento& d, Recusas& r)
{
    auto v = [&](Currency x, int largura) { return r.valor(x, largura, QStringLiteral("70"), d.lugar()); };
    const QString ciffob = d.frete == ug::FreteEmitente       ? QStringLiteral("1")
                           : d.frete == ug::FreteDestinatario ? QStringLiteral("2")
                                                              : QStringLiteral("0");
    return QStringLiteral("70") + CampoZerosEsquerda(SomenteDigitos(d.cnpj), 14) + CampoIeOuIsento(d.ie) +
           CampoData(d.data) + CampoTexto(d.uf, 2) + CampoTexto(d.modelo, 2) + CampoTexto(d.serie.left(1), 1) +
           CampoTexto(d.serie.mid(1, 2), 2) + CampoNumero(d.documento) + CampoCfop(d.cfop) + v(d.contabil, 13) +
           v(d.base, 14) + v(d.icms, 14) + v(d.isento, 14) + v(d.outras, 14) + ciffob + CampoTexto(d.situacaoArquivo(), 1);
}

// The rows of one document merged by CFOP, in their order.
std::vector<LinhaDocumento> porCfop(const std::vector<LinhaDocumento>& linhas)
{
    std::vector<LinhaDocumento> out;
    for (const LinhaDocumento& l : linhas) {
        auto it = std::find_if(out.begin(), out.end(), [&](const LinhaDocumento& o) { return o.cfop == l.cfop; });
        if (it == out.end())
            out.push_back(l);
        else
            it->somar(l);
    }
    return out;
}

void mostrarInstrucao(const QString& titulo, const QString& sql)
{
    if (!ug::dmGlobal->bDetectarErroSQL)
        return;
    if (titulo.isEmpty())
        ug::MostraAviso(sql, false);
    else
        ug::MostraAvisoExtenso(titulo, sql);
}

// Runs `sql` with the period and the active company where it asks for them.
void ler(const QString& sql, const OpcoesSintegra& o, const std::function<void(const db::Statement&)>& cada)
{
    db::Statement s(ug::dmGlobal->Database1, sql);
    const std::pair<QString, db::Value> valores[] = {{QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva},
                                                     {QStringLiteral("inicio"), o.inicio},
                                                     {QStringLiteral("fim"), o.fim}};
    const QStringList nomes = s.paramNames();
    for (const auto& [nome, valor] : valores)
        if (nomes.contains(nome))
            s.setParam(nome, valor);
    s.execute();
    while (s.fetch())
        cada(s);
}

QString texto(const db::Statement& s, const char* coluna) { return s.value(QLatin1String(coluna)).asString().trimmed(); }
Currency numero(const db::Statement& s, const char* coluna) { return s.value(QLatin1String(coluna)).asCurrency(); }

// One item of a declared document; `item` its number within the document.
QString registro54(const db::Statement& s, int item, const QString& lugar, Recusas& r)
{
    auto v = [&](const char* coluna, int largura, int casas = 2) {
        return r.valor(numero(s, coluna), largura, QStringLiteral("54"), lugar, casas);
    };
    const Currency total = numero(s, "FMITVALORMERCADORIAS") + numero(s, "FMITVALORSERVICOS");
    return QStringLiteral("54") + CampoZerosEsquerda(SomenteDigitos(texto(s, "CNPJ")), 14) +
           CampoTexto(ModeloNoLeiaute(texto(s, "FMNFMODELO")).codigo, 2) + CampoSerie(texto(s, "MESERIE")) +
           CampoNumero(texto(s, "MEDOCUMENTO")) +
           CampoCfop(texto(s, "COD_NATUREZA")) + CampoZerosEsquerda(texto(s, "FMITCSTICMS"), 3) +
           CampoZerosEsquerda(QString::number(item), 3) + CampoTexto(texto(s, "PRCODIGO"), 14) +
           v("FMITQUANTIDADE", 11, 3) + r.valor(total, 12, QStringLiteral("54"), lugar) + v("FMITVALORDESCONTO", 12) +
           v("FMITICMSBASE", 12) + v("FMITICMSSTBASE", 12) + v("FMITIPIVALOR", 12) + v("FMITICMSALIQUOTA", 4);
}

QString registro74(const QDate& data, const QString& produto, Currency quantidade, Currency custo, Recusas& r)
{
    const QString lugar = QStringLiteral("produto ") + produto;
    auto v = [&](Currency x, int largura, int casas) { return r.valor(x, largura, QStringLiteral("74"), lugar, casas); };
    return QStringLiteral("74") + CampoData(data) + CampoTexto(produto, 14) + v(quantidade, 13, 3) +
           v(quantidade * custo, 13, 2) + QStringLiteral("1") + QString(14, u'0') + QString(61, u' ');
}

QString registro75(const db::Statement& s, const OpcoesSintegra& o, Recusas& r)
{
    const QString produto = texto(s, "CODIGO");
    auto v = [&](const char* coluna, int largura) {
        return r.valor(numero(s, coluna), largura, QStringLiteral("75"), QStringLiteral("produto ") + produto);
    };
    return QStringLiteral("75") + CampoData(o.inicio) + CampoData(o.fim) + CampoTexto(produto, 14) +
           CampoTexto(SomenteDigitos(texto(s, "NUMERO_CF")), 8) + CampoTexto(texto(s, "DESCRICAO"), 53) +
           CampoTexto(texto(s, "UNIDADE_MEDIDA"), 6) + v("AIQ_IPI", 5) + v("PERCENTUAL_ICMS", 4) +
           QStringLiteral("00000") + QString(13, u'0');
}

// The block of records 88, numbered from 1 without gaps. A line longer than the
// record goes on in the next ones, same group and subtype, 111 characters each.
class Registros88 {
public:
    explicit Registros88(const std::function<void(const QString&)>& acrescentar) : m_acrescentar(acrescentar) {}

    void linha(const char* grupoSubtipo, QString conteudo)
    {
        do {
            m_linhas << CampoTexto(prefixo(++m_numero, grupoSubtipo) + conteudo.left(Largura), LarguraRegistro);
            conteudo = conteudo.mid(Largura);
        } while (!conteudo.isEmpty());
    }
    void gravar()
    {
        for (const QString& l : m_linhas)
            m_acrescentar(l);
    }

private:
    static constexpr int Largura = LarguraRegistro - 15;
    static QString prefixo(int numero, const char* grupoSubtipo)
    {
        return QStringLiteral("88") + CampoZerosEsquerda(QString::number(numero), 9) + QLatin1String(grupoSubtipo);
    }
    std::function<void(const QString&)> m_acrescentar;
    QStringList m_linhas;
    int m_numero = 0;
};

// A partner of the records 88: one per CNPJ/CPF, "3" when it is both client and
// supplier in the period, whatever the two registers call it.
struct Parceiro88 {
    QString cnpj, ie, uf, nome, situacao;
};

std::vector<Parceiro88> parceiros88(const OpcoesSintegra& o)
{
    const QString sql = InstrucaoParceirosRegistro88(o.registros70);
    mostrarInstrucao(QString(), sql);
    std::vector<Parceiro88> parceiros;
    std::map<QString, size_t> porCnpj;
    ler(sql, o, [&](const db::Statement& s) {
        const QString cnpj = SomenteDigitos(texto(s, "CNPJ"));
        const QString situacao = texto(s, "SITUACAO");
        // A partner without CNPJ is never taken for another.
        if (!cnpj.isEmpty()) {
            const auto [it, novo] = porCnpj.try_emplace(cnpj, parceiros.size());
            if (!novo) {
                Parceiro88& p = parceiros[it->second];
                if (p.situacao != situacao)
                    p.situacao = QStringLiteral("3");
                return;
            }
        }
        parceiros.push_back({cnpj, texto(s, "IE"), texto(s, "UF"), texto(s, "NOME"), situacao});
    });
    return parceiros;
}

void registros88(const Empresa& e, const OpcoesSintegra& o, Currency saldo, Recusas& recusas,
                 const std::function<void(const QString&)>& acrescentar)
{
    // Refused before any line: the field has no room for a sign.
    if (saldo.sign() < 0)
        throw ArquivoRecusado(QStringLiteral("Saldo do registro 88 negativo: %1 (as saídas do período são menores que as "
                                             "entradas). Desmarque \"PE\" para gerar o arquivo sem os registros 88. "
                                             "Arquivo não gerado.")
                                  .arg(ptbr::formatNumber(saldo, QStringLiteral("#,##0.00")))
                                  .toStdString());
    const QString campoSaldo = recusas.valor(saldo, 13, QStringLiteral("88"), QStringLiteral("saldo"));
    const ug::TdmGlobal::DadosRegistro88 dados = ug::dmGlobal->Registro88Sintegra();
    Registros88 r(acrescentar);
    r.linha("1000", o.inicio.toString(QStringLiteral("yyyyMM")) + QStringLiteral("NSN"));
    const QString fone = CampoZerosEsquerda(SomenteDigitos(e.fone), 12);
    r.linha("1010", CampoTexto(e.nome, 35) + CampoTexto(SomenteDigitos(e.ie), 14) +
                        CampoZerosEsquerda(SomenteDigitos(e.cnpj), 14) + fone + fone + QString(14, u'0') +
                        CampoTexto(dados.Email, 50));
    // The other company's 14-digit field is zeros, as the company's own.
    QString outra = CampoTexto(dados.OutraEmpresa, ug::TdmGlobal::LarguraOutraEmpresa88);
    outra.replace(87, 14, QString(14, u'0'));
    r.linha("1010", outra);
    r.linha("1020", CampoTexto(dados.Pessoa, ug::TdmGlobal::LarguraPessoa88));
    r.linha("1030", CampoTexto(dados.Contador, ug::TdmGlobal::LarguraContador88));
    for (const Parceiro88& p : parceiros88(o))
        r.linha("1040", CampoZerosEsquerda(p.cnpj, 14) + CampoIeOuIsento(p.ie) + CampoTexto(p.uf, 2) +
                            CampoTexto(p.nome, 35) + CampoData(o.inicio) + CampoData(o.fim) + p.situacao);
    r.linha("1500", CampoData(o.inicio.addMonths(-1)) + QStringLiteral("000000") + campoSaldo);
    r.linha("2000", QStringLiteral("10000300000000000000000000000000"));
    r.gravar();
}

// Documents without a model, each named with where it is mended: a line typed in
// the book-entry window there, a converted document in the invoice or transport
// document it came from, then converted again. A line without a book document
// was converted when invoice items point to it (classic and per-CFOP modes) or an
// invoice has its key under its book series (the classic mode's line of an
// invoice without items: the invoice's series, "U" for series "CN" or models 08
// and 57, "01" for the company's electronic invoice series), so a line typed
// under another series than an invoice of its number is a typed one.
class SemModelo {
public:
    void incluir(const LinhaDocumento& d)
    {
        const auto [it, novo] = m_documentos.try_emplace(d.chave(), Documento{d.nome(), false});
        if (novo)
            m_ordem << d.chave();
        it->second.convertido = it->second.convertido || d.codigo != 0 || deNota(d.linha);
    }
    bool vazio() const { return m_ordem.isEmpty(); }
    QString texto() const
    {
        QStringList lancados, convertidos;
        for (const QString& chave : m_ordem) {
            const Documento& d = m_documentos.at(chave);
            (d.convertido ? convertidos : lancados) << d.nome;
        }
        QStringList partes{QStringLiteral("Documento(s) sem modelo, campo numérico dos registros 50 e 54:")};
        if (!lancados.isEmpty())
            partes << QStringLiteral("lançado(s) no livro fiscal, %1: informe o modelo em \"Lançamentos do Livro "
                                     "Fiscal\", campo \"Modelo\".")
                          .arg(lancados.join(QStringLiteral(", ")));
        if (!convertidos.isEmpty())
            partes << QStringLiteral("convertido(s) de nota fiscal ou conhecimento, %1: informe o modelo no documento "
                                     "de origem e converta-o de novo.")
                          .arg(convertidos.join(QStringLiteral(", ")));
        return partes.join(u'\r');
    }

private:
    struct Documento {
        QString nome;
        bool convertido;
    };
    static bool deNota(int linha)
    {
        return ug::dmGlobal->Database1
                   .scalar(QStringLiteral(
                               "select count(*) from ALFM2001 L where L.CODIGO = :linha and (\n"
                               "  exists (select 1 from ACEM14IT I where I.FMCODIGO = L.CODIGO) or\n"
                               "  exists (select 1 from ACEM1401 N where N.DOCUMENTO = L.NUMERO_DOCUMENTO\n"
                               "    and N.COD_CLI = L.EMITENTE and N.OPERACAO_DOC = L.OPERACAO\n"
                               "    and N.LOCAL_DOC = L.FILIAL and (N.SERIE_DOC = L.SERIE\n"
                               "      or (L.SERIE = 'U' and (upper(trim(N.SERIE_DOC)) = 'CN' or trim(N.MEMODELO) in "
                               "('08', '57')))\n"
                               "      or (L.SERIE = '01' and exists (select 1 from AUGC02CF S where S.PACODIGO = "
                               "L.IAUX2\n"
                               "        and S.CFCHAVE = 'SERIES_NFE' and position(',' || upper(trim(N.SERIE_DOC)) || "
                               "',' in\n"
                               "          ',' || upper(replace(S.CFVALOR, ' ', '')) || ',') > 0)))))"),
                           {{QStringLiteral("linha"), linha}})
                   .asInt() > 0;
    }
    std::map<QString, Documento> m_documentos;
    QStringList m_ordem;
};

// Products records 54 or 74 name that the register no longer holds, with the box
// that leaves out the records naming them.
QString produtosSemCadastro(const std::set<QString>& produtos, const std::set<QString>& de54,
                            const std::set<QString>& de74)
{
    auto algum = [&](const std::set<QString>& de) {
        return std::any_of(produtos.begin(), produtos.end(), [&](const QString& p) { return de.count(p) > 0; });
    };
    QStringList caixas;
    if (algum(de54))
        caixas << QStringLiteral("\"54 e 75\"");
    if (algum(de74))
        caixas << QStringLiteral("\"74\"");
    return QStringLiteral("Produto(s) %1 dos registros 54 ou 74 não cadastrado(s): sem o cadastro não há registro 75. "
                          "Cadastre-o(s) de novo ou desmarque %2.")
        .arg(QStringList(produtos.begin(), produtos.end()).join(QStringLiteral(", ")), caixas.join(QStringLiteral(" e ")));
}

}  // namespace

QString InstrucaoRegistro54()
{
    return QStringLiteral(
               // An item is declared with its own line (document and group): a
               // service item's line, "ISS", is not.
               "select distinct I.FMITCODIGO,%1\n"
               // An item without an operation (or one without a nature) under its own CFOP.
               "  D.FMNFMODELO, D.MESERIE, D.MEDOCUMENTO, coalesce(O.COD_NATUREZA, I.FMITCFOP) as COD_NATUREZA,\n"
               "  I.FMITCSTICMS, I.PRCODIGO, I.FMITQUANTIDADE,\n"
               // Each amount in the registers' cents.
               "  %6, I.FMITICMSALIQUOTA\n"
               "from ALFM20IT I\n"
               "  join ALFM20NF D on D.FMNFCODIGO = I.FMNFCODIGO\n"
               "  join ALFM2001 L on L.FMNFCODIGO = D.FMNFCODIGO and L.FMAGRUPA = I.FMAGRUPA\n"
               "  left join AFVC0901 O on O.COD_OP = I.MEITCFOP%2"
               // Only the models the layout gives records 54.
               "  and %7 in (%3)\n"
               // A denied document's items moved nothing: its record 50 stands alone.
               "  and coalesce(%4, '') <> '%5'\n"
               "order by D.MEDOCUMENTO, D.MESERIE, D.FMNFMODELO, I.FMITCODIGO")
        .arg(QLatin1String(Parceiro), linhasDeclaradas(), listaSql(ModelosComRegistro54()), Situacao,
             frame::SituacaoDenegada, centavos("I", {"FMITVALORMERCADORIAS", "FMITVALORSERVICOS", "FMITVALORDESCONTO",
                                                     "FMITICMSBASE", "FMITICMSSTBASE", "FMITIPIVALOR"}),
             ug::CodigoModeloSql(QStringLiteral("D.FMNFMODELO")));
}

QString InstrucaoRegistro74()
{
    return QStringLiteral("select B.BLDATA, B.BLCODIGOPRODUTO from ACEC11BL B\n"
                          "where B.BLDATA between :inicio and :fim\n"
                          "order by B.BLDATA, B.BLCODIGOPRODUTO");
}

QString InstrucaoCustoRegistro74()
{
    // The product's index alone: the date's ANDed to it reads every item up to the date.
    return QStringLiteral("select first 1 coalesce(I.MEITCMV, 0) from ACEM14IT I\n"
                          "  join AFVC0901 O on O.COD_OP = I.COD_OP\n"
                          "where upper(I.CODIGOPRODUTO) = upper(:produto) and O.TIPO_OP = '5' and I.SERIE <> 'AC'\n"
                          "  and I.DATA + 0 <= :data and I.MEITCMV > 0 and coalesce(trim(I.BAIXA), '') in ('S', '')\n"
                          "order by I.DATA desc, I.DOCUMENTO desc, I.SEQUENCIA desc");
}

QString InstrucaoRegistro75()
{
    // Read whole once: the products the file names are picked from it, whatever
    // their inventory flags.
    return QStringLiteral("select P.CODIGO, P.DESCRICAO, P.UNIDADE_MEDIDA, P.AIQ_IPI, P.PERCENTUAL_ICMS, N.NUMERO_CF\n"
                          "from ACEC1101 P\n"
                          "  left join AFVC1201 N on N.CODIGO = P.CLASSIFICACAO_FISCAL\n"
                          "order by P.CODIGO");
}

QString InstrucaoParceirosRegistro88(bool registros70)
{
    return QStringLiteral(
               "select distinct%1\n"
               "  substring(case when coalesce(D.FMNFINDOPERACAO, L.TIPO_MOVIMENTO_ESC) = 'S' then C.NOME else F.FNOME end\n"
               "    from 1 for 35) as NOME,\n"
               "  case when coalesce(D.FMNFINDOPERACAO, L.TIPO_MOVIMENTO_ESC) = 'S' then '1' else '2' end as SITUACAO\n"
               "from ALFM2001 L\n"
               "  left join ALFM20NF D on D.FMNFCODIGO = L.FMNFCODIGO%2"
               // The partners of the documents the file declares.
               "  and %4 in (%3)\n"
               "order by 4, 1, 5")
        .arg(QLatin1String(Parceiro), linhasDeclaradas(), listaSql(ModelosDeclarados(registros70)),
             ug::CodigoModeloSql(QStringLiteral("coalesce(D.FMNFMODELO, L.FMMODELO)")));
}

QString InstrucaoRegistro50()
{
    return QStringLiteral(
               "select%1%2\n"
               "  coalesce(D.FMNFINDOPERACAO, L.TIPO_MOVIMENTO_ESC) as FMNFINDOPERACAO, D.FMNFINDEMITENTE,\n"
               "  coalesce(D.FMNFMODELO, L.FMMODELO) as FMNFMODELO, coalesce(D.MESERIE, L.SERIE) as MESERIE,\n"
               "  coalesce(D.MEDOCUMENTO, L.NUMERO_DOCUMENTO) as MEDOCUMENTO, L.CODIGO_FISCAL,\n"
               "  coalesce(L.FMCANCELADO, 'N') as CANCELADO, L.ALIQ_ICMS, coalesce(D.FMNFCODIGO, 0) as FMNFCODIGO,\n"
               "  %4 as SITUACAO,\n"
               // Each line's amounts in the registers' cents, then summed.
               "  %5, max(L.FMFRETE) as FRETE, min(L.CODIGO) as LINHA\n"
               "from ALFM2001 L\n"
               "  left join ALFM20NF D on D.FMNFCODIGO = L.FMNFCODIGO%3"
               "group by 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14\n"
               "order by 9, 8, 7, 13, 1, 4, 5, 10, 12")
        .arg(QLatin1String(Parceiro), QLatin1String(DataDocumento), linhasDeclaradas(), Situacao,
             somaCentavos("L", {"VL_ISENTO", "VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS", "VL_OUTRAS", "VALOR_IPI",
                                "ISENTO_IPI", "OUTRAS_IPI", "BASE_CALCULO_IPI"}));
}

ArquivoSintegra MontaArquivoSintegra(const OpcoesSintegra& opcoes)
{
    QStringList linhas;
    ArquivoSintegra a = MontaArquivoSintegra(opcoes, [&](const QString& l) { linhas << l; });
    a.linhas = std::move(linhas);
    return a;
}

ArquivoSintegra GravaArquivoSintegra(const OpcoesSintegra& opcoes, const QString& caminho)
{
    ug::GravadorTexto arquivo(caminho);
    ArquivoSintegra a = MontaArquivoSintegra(opcoes, [&](const QString& l) { arquivo.linha(l); });
    arquivo.concluir();
    return a;
}

ArquivoSintegra MontaArquivoSintegra(const OpcoesSintegra& opcoes, const std::function<void(const QString&)>& escrever)
{
    if (ug::dmGlobal->ProdutoRepetidoPermitido())
        ug::MostraAviso(QStringLiteral("Verificar Parâmetros - Produto Repetido: Sintegra não permite documentos com "
                                       "produtos repetidos."),
                        false);
    ArquivoSintegra a;
    // What the file cannot declare, every case of it, refused together once the
    // records that find them are read: a document in the book twice among them,
    // whose records would be repeated.
    Recusas recusas;
    if (const QString emDobro = frame::AvisoDocumentosEmDobro(opcoes.inicio, opcoes.fim); !emDobro.isEmpty())
        recusas.incluir(emDobro);
    int escritas = 0;
    // Every line checked to its width and its numeric fields: no text the layout
    // does not take reaches the file.
    auto acrescentar = [&](const QString& tipo, const QString& linha, const QString& lugar) {
        if (linha.size() != LarguraRegistro)
            throw std::logic_error(QStringLiteral("Registro %1 com %2 caracteres.").arg(tipo).arg(linha.size()).toStdString());
        recusas.numericos(tipo, linha, lugar);
        escrever(linha);
        ++escritas;
        ++a.registros[tipo];
    };
    const Empresa empresa = empresaAtiva();
    const QString daEmpresa = QStringLiteral("empresa");
    acrescentar(QStringLiteral("10"), registro10(empresa, opcoes), daEmpresa);
    acrescentar(QStringLiteral("11"), registro11(empresa), daEmpresa);

    // Records 50 as they are read; 51 and 70 by document and CFOP once a document's
    // rows are all in, written after the 50 and the 54.
    std::vector<std::pair<QString, QString>> linhas51, linhas70;  // the line and where it comes from
    int semItens = 0;  // documents whose items the layout takes and the book lacks: no records 54
    ForaDoArquivo fora;
    SemModelo semModelo;
    std::vector<LinhaDocumento> documento;
    auto fecharDocumento = [&] {
        if (documento.empty())
            return;
        const LinhaDocumento& primeira = documento.front();
        const ModeloLeiaute modelo = ModeloNoLeiaute(primeira.modelo);
        if (modelo.destino == DestinoModelo::Registro70) {
            for (const LinhaDocumento& d : porCfop(documento))
                linhas70.emplace_back(registro70(d.declarada(), recusas), d.lugar());
        } else {
            if (primeira.codigo == 0 && !primeira.negado() && modelo.registro54)
                ++semItens;
            // A denied document with IPI has its record 51 too, as its 50: its
            // situation and no amounts.
            for (const LinhaDocumento& d : porCfop(documento))
                if (d.baseIpi.sign() > 0)
                    linhas51.emplace_back(registro51(d.declarada(), recusas), d.lugar());
        }
        documento.clear();
    };
    const QString sql50 = InstrucaoRegistro50();
    mostrarInstrucao(QStringLiteral("Registro 50"), sql50);
    ler(sql50, opcoes, [&](const db::Statement& s) {
        LinhaDocumento d(s);
        // The model is a numeric field of the records: a document without one
        // cannot be declared.
        if (d.modelo.isEmpty()) {
            semModelo.incluir(d);
            return;
        }
        // Records 50 and 70 take the layout's two-digit models; the others are
        // records this file does not build, or none.
        const ModeloLeiaute modelo = ModeloNoLeiaute(d.modelo);
        if (modelo.destino != DestinoModelo::Registro50 && modelo.destino != DestinoModelo::Registro70) {
            fora.incluir(d.chave(), d.modelo, modelo.destino);
            return;
        }
        d.modelo = modelo.codigo;
        if (!documento.empty() && documento.front().chave() != d.chave())
            fecharDocumento();
        if (modelo.destino == DestinoModelo::Registro70 && !opcoes.registros70)
            return;
        (d.saida() ? a.totalSaidas : a.totalEntradas) += d.declarada().contabil;
        documento.push_back(d);
        if (modelo.destino == DestinoModelo::Registro50)
            acrescentar(QStringLiteral("50"), registro50(d.declarada(), recusas), d.lugar());
    });
    fecharDocumento();
    if (!semModelo.vazio())
        recusas.incluir(semModelo.texto());
    for (const auto& [linha, lugar] : linhas51)
        acrescentar(QStringLiteral("51"), linha, lugar);

    // The products records 54 and 74 name: each gets its record 75, whichever
    // boxes are checked.
    std::set<QString> produtos54, produtos74;
    if (opcoes.registros54e75) {
        const QString sql54 = InstrucaoRegistro54();
        mostrarInstrucao(QStringLiteral("Registro 54"), sql54);
        // Numbered by the document number alone: two documents in a row with one
        // number share the numbering.
        QString documentoAnterior;
        int item = 0;
        QStringList semProduto;
        ler(sql54, opcoes, [&](const db::Statement& s) {
            const QString documento = CampoNumero(texto(s, "MEDOCUMENTO"));
            const QString lugar = QStringLiteral("documento ") + texto(s, "MEDOCUMENTO");
            item = documento == documentoAnterior ? item + 1 : 1;
            documentoAnterior = documento;
            // The product code is the key of records 54 and 75: an item without
            // one cannot be declared.
            const QString produto = texto(s, "PRCODIGO");
            if (produto.isEmpty())
                semProduto << QStringLiteral("%1 do documento %2").arg(CampoZerosEsquerda(QString::number(item), 3), documento);
            acrescentar(QStringLiteral("54"), registro54(s, item, lugar, recusas), lugar);
            if (!produto.isEmpty())
                produtos54.insert(produto);
        });
        if (!semProduto.isEmpty())
            recusas.incluir(QStringLiteral("Item(ns) %1 sem código de produto: sem ele não há registros 54 e 75. Informe o "
                                      "produto do(s) item(ns) e converta o(s) documento(s) de novo, ou desmarque "
                                      "\"54 e 75\".")
                           .arg(semProduto.join(QStringLiteral(", "))));
    }
    for (const auto& [linha, lugar] : linhas70)
        acrescentar(QStringLiteral("70"), linha, lugar);
    if (opcoes.registros74) {
        const QString sql74 = InstrucaoRegistro74();
        mostrarInstrucao(QString(), sql74);
        std::vector<std::pair<QDate, QString>> saldos;
        ler(sql74, opcoes, [&](const db::Statement& s) { saldos.emplace_back(s.value(0).asDate(), texto(s, "BLCODIGOPRODUTO")); });
        const QString sqlCusto = InstrucaoCustoRegistro74();
        mostrarInstrucao(QString(), sqlCusto);
        db::Statement custo(ug::dmGlobal->Database1, sqlCusto);
        for (const auto& [data, produto] : saldos) {
            const Currency quantidade = ug::PosicaoEstoquePassado(produto, data);
            if (quantidade.sign() <= 0)
                continue;
            custo.setParam(QStringLiteral("produto"), produto);
            custo.setParam(QStringLiteral("data"), data);
            custo.execute();
            const Currency unitario = custo.fetch() ? custo.value(0).asCurrency() : Currency();
            custo.close();
            acrescentar(QStringLiteral("74"), registro74(data, produto, quantidade, unitario, recusas),
                        QStringLiteral("produto ") + produto);
            produtos74.insert(produto);
        }
    }
    std::set<QString> semCadastro = produtos54;
    semCadastro.insert(produtos74.begin(), produtos74.end());
    if (!semCadastro.empty()) {
        const QString sql75 = InstrucaoRegistro75();
        mostrarInstrucao(QStringLiteral("Registro 75: "), sql75);
        ler(sql75, opcoes, [&](const db::Statement& s) {
            if (semCadastro.erase(texto(s, "CODIGO")))
                acrescentar(QStringLiteral("75"), registro75(s, opcoes, recusas),
                            QStringLiteral("produto ") + texto(s, "CODIGO"));
        });
        // A product deleted from the register after the month's movement: every
        // one named at once, so one visit to the register mends the run.
        if (!semCadastro.empty())
            recusas.incluir(produtosSemCadastro(semCadastro, produtos54, produtos74));
    }
    recusas.recusar();
    if (opcoes.registroPE) {
        registros88(empresa, opcoes, a.totalSaidas - a.totalEntradas, recusas,
                    [&](const QString& linha) { acrescentar(QStringLiteral("88"), linha, QStringLiteral("registro 88")); });
        recusas.recusar();
    }

    acrescentar(QStringLiteral("90"), registro90(empresa, a.registros, escritas + 1), daEmpresa);
    if (opcoes.registros54e75 && semItens > 0)
        ug::MostraAviso(QStringLiteral("%1 documento(s) do período estão nos registros 50 sem os registros 54 e 75 dos "
                                       "seus itens: o livro fiscal não tem os itens de documentos convertidos no modo "
                                       "clássico ou no modo por CFOP (nem de lançamentos feitos no livro). Para "
                                       "declará-los, converta o período no modo por item.")
                            .arg(semItens),
                        false);
    if (!fora.vazio())
        ug::MostraAviso(fora.texto(), false);
    return a;
}

QString CaminhoArquivoSintegra()
{
    const QString dados = qEnvironmentVariable("CTB_DATA_DIR");
    const QString pasta = dados.isEmpty() ? ug::dmGlobal->sCaminhoSistema : dados;
    return QDir(pasta).filePath(QStringLiteral("SINTEGRA/SINTEGRA.TXT"));
}

}  // namespace ctb::fiscal_books
