// The memory tables that hold a Domínio file while it is read, checked and posted.
#include "Currency.h"
#include "uDataCtb.h"

namespace ctb::frame {

using namespace ctb::db;

namespace {

// The texts the grids and edits show for the file's codes.
QString TextoTipoNota(const QString& tipo)
{
    static const QHash<QString, QString> textos{{QStringLiteral("01"), QStringLiteral("Contabilidade")},
                                                {QStringLiteral("02"), QStringLiteral("Entradas")},
                                                {QStringLiteral("03"), QStringLiteral("Saídas")},
                                                {QStringLiteral("04"), QStringLiteral("Serviços")},
                                                {QStringLiteral("05"), QStringLiteral("Contabilidade-Lançamentos em lote")}};
    return textos.value(tipo);
}

QString TextoSistema(const QString& sistema)
{
    static const QHash<QString, QString> textos{{QStringLiteral("1"), QStringLiteral("Contabilidade")},
                                                {QStringLiteral("2"), QStringLiteral("Caixa")},
                                                {QStringLiteral("0"), QStringLiteral("Outro")}};
    return textos.value(sistema);
}

QString TextoTipoLote(const QString& tipo)
{
    static const QHash<QString, QString> textos{
        {QStringLiteral("D"), QStringLiteral("Um débito para vários créditos")},
        {QStringLiteral("C"), QStringLiteral("Um crédito para vários débitos")},
        {QStringLiteral("X"), QStringLiteral("Um débito para um crédito")},
        {QStringLiteral("V"), QStringLiteral("Vários débitos para vários créditos")}};
    return textos.value(tipo);
}

void texto(ClientDataSet& t, const QString& nome, int tamanho) { t.addField(nome, FieldType::String, tamanho); }
void inteiro(ClientDataSet& t, const QString& nome) { t.addField(nome, FieldType::Integer); }
void valor(ClientDataSet& t, const QString& nome)
{
    t.addField(nome, FieldType::Numeric, 0, Currency::Scale).setDisplayFormat(QStringLiteral("#0.00"));
}

}  // namespace

void TdmCtb::defineDominio()
{
    auto& r01 = mtDominioReg01;
    inteiro(r01, QStringLiteral("ID"));
    texto(r01, QStringLiteral("CODIGO_EMPRESA"), 7);
    texto(r01, QStringLiteral("CNPJ_EMPRESA"), 18);
    r01.addField(QStringLiteral("DATA_INICIAL"), FieldType::Date);
    r01.addField(QStringLiteral("DATA_FINAL"), FieldType::Date);
    texto(r01, QStringLiteral("VALOR_FIXO1"), 1);
    texto(r01, QStringLiteral("TIPO_NOTA"), 20);
    texto(r01, QStringLiteral("CONSTANTE"), 5);
    texto(r01, QStringLiteral("SISTEMA"), 1);
    texto(r01, QStringLiteral("VALOR_FIXO2"), 2);
    r01.addCalculatedField(QStringLiteral("CALC_TIPO_NOTA"), FieldType::String, 60);
    r01.addCalculatedField(QStringLiteral("CALC_SISTEMA"), FieldType::String, 20);
    r01.onCalcFields = [](DataSet& d) {
        d.fieldByName(QStringLiteral("CALC_TIPO_NOTA")).setValue(TextoTipoNota(d.fieldByName(QStringLiteral("TIPO_NOTA")).asString()));
        d.fieldByName(QStringLiteral("CALC_SISTEMA")).setValue(TextoSistema(d.fieldByName(QStringLiteral("SISTEMA")).asString()));
    };

    auto& r02 = mtDominioReg02;
    inteiro(r02, QStringLiteral("ID"));
    inteiro(r02, QStringLiteral("FKID01"));
    texto(r02, QStringLiteral("CODIGO_SEQ"), 7);
    texto(r02, QStringLiteral("TIPO"), 1);
    r02.addField(QStringLiteral("DATA_LANCAMENTO"), FieldType::Date);
    texto(r02, QStringLiteral("USUARIO"), 30);
    r02.addCalculatedField(QStringLiteral("CALC_TIPO"), FieldType::String, 60);
    r02.onCalcFields = [](DataSet& d) {
        d.fieldByName(QStringLiteral("CALC_TIPO")).setValue(TextoTipoLote(d.fieldByName(QStringLiteral("TIPO")).asString()));
    };

    auto& r03 = mtDominioReg03;
    inteiro(r03, QStringLiteral("ID"));
    inteiro(r03, QStringLiteral("FKID02"));
    texto(r03, QStringLiteral("COD_SEQUENCIAL"), 7);
    texto(r03, QStringLiteral("CONTA_DEBITO"), 7);
    texto(r03, QStringLiteral("CONTA_CREDITO"), 7);
    valor(r03, QStringLiteral("VL_LANCAMENTO"));
    texto(r03, QStringLiteral("COD_HISTORICO"), 7);
    texto(r03, QStringLiteral("HISTORICO"), 512);
    texto(r03, QStringLiteral("COD_FILIAL"), 7);
    // The line's account in the company's chart (its debit account when it names
    // one, else its credit account), and the credit account of a line naming both.
    inteiro(r03, QStringLiteral("CONTA_SISTEMA"));
    inteiro(r03, QStringLiteral("CONTA_CREDITO_SISTEMA"));
    // Case-sensitive, high to low: a line without a debit account after those with one.
    r03.setIndexFieldNames(QStringLiteral("CONTA_DEBITO"), QStringLiteral("CONTA_DEBITO"));
    // Only a line naming both accounts posts its credit account apart; on any other
    // a typed "Pl. Conta Crédito" would be ignored by the post.
    r03.beforePost = [](DataSet& d) {
        const auto nomeia = [&d](const char* campo) {
            for (const QChar c : d.fieldByName(QLatin1String(campo)).asString())
                if (c != u'0')
                    return true;
            return false;
        };
        if (!d.fieldByName(QStringLiteral("CONTA_CREDITO_SISTEMA")).isNull() &&
            !(nomeia("CONTA_DEBITO") && nomeia("CONTA_CREDITO")))
            throw std::runtime_error(QStringLiteral("Pl. Conta Crédito só vale para lançamento com conta de débito e "
                                                    "de crédito; a conta deste vai em Pl. Conta.")
                                         .toStdString());
    };

    auto& r05 = mtDominioReg05;
    inteiro(r05, QStringLiteral("ID"));
    inteiro(r05, QStringLiteral("FKID03"));
    texto(r05, QStringLiteral("SEQUENCIAL"), 7);
    texto(r05, QStringLiteral("CENTRO_CUSTO_DEB"), 7);
    texto(r05, QStringLiteral("CENTRO_CUSTO_CRE"), 7);
    valor(r05, QStringLiteral("VL_LANCAMENTO"));
    inteiro(r05, QStringLiteral("CENTROCUSTO_SISTEMA"));

    for (ClientDataSet* t : {&r01, &r02, &r03, &r05})
        for (Field* f : t->fields())
            f->setReadOnly(f->fieldName() != u"CONTA_SISTEMA" && f->fieldName() != u"CONTA_CREDITO_SISTEMA" &&
                           f->fieldName() != u"CENTROCUSTO_SISTEMA");
    r01.afterScroll = [this](DataSet& d) { MoverDominio(d); };
    r02.afterScroll = [this](DataSet& d) { MoverDominio(d); };
    r03.afterScroll = [this](DataSet& d) { MoverDominio(d); };
}

void TdmCtb::MoverDominio(DataSet& mestre)
{
    struct Elo {
        DataSet* mestre;
        ClientDataSet* detalhe;
        const char* chave;
    };
    const Elo elos[] = {{&mtDominioReg01, &mtDominioReg02, "FKID01"},
                        {&mtDominioReg02, &mtDominioReg03, "FKID02"},
                        {&mtDominioReg03, &mtDominioReg05, "FKID03"}};
    for (const Elo& e : elos) {
        if (e.mestre != &mestre)
            continue;
        if (!mestre.isActive() || !e.detalhe->isActive())
            return;
        const qint64 id = mestre.isEmpty() ? 0 : mestre.fieldByName(QStringLiteral("ID")).asInteger();
        e.detalhe->setFilter(QStringLiteral("(%1=%2)").arg(QLatin1String(e.chave)).arg(id));
        e.detalhe->setFiltered(true);
        e.detalhe->first();
        // The detail may keep its row (it still passes) and so not scroll: its own
        // details follow it anyway.
        if (e.detalhe != &mtDominioReg05)
            MoverDominio(*e.detalhe);
        return;
    }
}

}  // namespace ctb::frame
