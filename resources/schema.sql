-- Schema of the membership points database.
-- Dates are 'yyyy-MM-dd' text, times 'HH:mm:ss' text, yes/no columns INTEGER 0/1.
-- Text keys and the columns compared with = ignore letter case (NOCASE).

CREATE TABLE 会员卡信息 (
  会员卡号 TEXT NOT NULL COLLATE NOCASE,
  卡类别 TEXT COLLATE NOCASE,
  会员姓名 TEXT COLLATE NOCASE,
  性别 TEXT,
  身份证号 TEXT COLLATE NOCASE,
  生日 TEXT,
  会员生日 TEXT,
  生日类型 TEXT,
  地址 TEXT,
  固定电话 TEXT COLLATE NOCASE,
  手机 TEXT COLLATE NOCASE,
  QQ TEXT COLLATE NOCASE,
  微信 TEXT COLLATE NOCASE,
  备注 TEXT,
  积分 REAL NOT NULL DEFAULT 0,
  起用日期 TEXT,
  口头挂失标志 INTEGER NOT NULL DEFAULT 0,
  卡内金额 REAL
);
CREATE UNIQUE INDEX 会员卡信息_会员卡号 ON 会员卡信息(会员卡号);
CREATE INDEX 会员卡信息_会员生日 ON 会员卡信息(会员生日);
CREATE INDEX 会员卡信息_卡类别 ON 会员卡信息(卡类别);
-- The member list's order, and the details the duplicate prompts look for.
CREATE INDEX 会员卡信息_起用日期 ON 会员卡信息(起用日期, 会员卡号);
CREATE INDEX 会员卡信息_会员姓名 ON 会员卡信息(会员姓名);
CREATE INDEX 会员卡信息_身份证号 ON 会员卡信息(身份证号);
CREATE INDEX 会员卡信息_固定电话 ON 会员卡信息(固定电话);
CREATE INDEX 会员卡信息_手机 ON 会员卡信息(手机);
CREATE INDEX 会员卡信息_QQ ON 会员卡信息(QQ);
CREATE INDEX 会员卡信息_微信 ON 会员卡信息(微信);

CREATE TABLE 卡类别 (
  卡类别 TEXT NOT NULL COLLATE NOCASE,
  积分比例 REAL,
  允许兑换礼品 INTEGER NOT NULL DEFAULT 0,
  允许返现金 INTEGER NOT NULL DEFAULT 0,
  自动变卡下限 REAL,
  自动变卡上限 REAL
);
CREATE UNIQUE INDEX 卡类别_卡类别 ON 卡类别(卡类别);

CREATE TABLE 自动变卡 (
  自动变卡 TEXT,
  方式 INTEGER
);

CREATE TABLE 流水记录 (
  编号 TEXT NOT NULL,
  会员卡号 TEXT COLLATE NOCASE,
  会员姓名 TEXT COLLATE NOCASE,
  手机 TEXT COLLATE NOCASE,
  增减积分 REAL,
  增减原因 TEXT,
  消费金额 REAL,
  商品 TEXT,
  兑换礼品 TEXT,
  返现金 REAL,
  备注 TEXT,
  日期 TEXT,
  时间 TEXT,
  经手人 TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX 流水记录_编号 ON 流水记录(编号);
-- The well-formed serials alone (ten digits): the largest is its last entry,
-- one step however long the ledger and whatever stray text 编号 holds. The
-- next serial's statement repeats this condition word for word.
CREATE INDEX 流水记录_编号_十位数字 ON 流水记录(编号) WHERE 编号 GLOB '[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]';
-- A card's rows; the sale window's purchase count and points of a card read
-- these entries alone, never the rows.
CREATE INDEX 流水记录_会员卡号_原因_积分 ON 流水记录(会员卡号, 增减原因, 增减积分);
-- The histories list by date and card number; the remark list of the sale
-- and return windows walks the distinct remarks. The history's footer sums
-- (amount, cash back, points) and its row count read the date index alone,
-- never the rows.
CREATE INDEX 流水记录_日期_会员卡号_金额 ON 流水记录(日期, 会员卡号, 消费金额, 返现金, 增减积分);
CREATE INDEX 流水记录_备注 ON 流水记录(备注);

-- The last serial handed out (one row): a serial freed again by an undo or
-- a history deletion is never handed out a second time.
CREATE TABLE IF NOT EXISTS 流水号 (
  最后编号 TEXT NOT NULL
);

CREATE TABLE 消费记录 (
  编号 TEXT,
  会员卡号 TEXT COLLATE NOCASE,
  会员姓名 TEXT COLLATE NOCASE,
  手机 TEXT COLLATE NOCASE,
  商品 TEXT COLLATE NOCASE,
  单位 TEXT COLLATE NOCASE,
  规格 TEXT COLLATE NOCASE,
  单价 REAL,
  数量 REAL,
  消费金额 REAL,
  增减原因 TEXT,
  日期 TEXT,
  时间 TEXT,
  经手人 TEXT COLLATE NOCASE,
  备注 TEXT
);
CREATE INDEX 消费记录_编号 ON 消费记录(编号);
-- Card number and name first: each customer's last purchase (the lapsed
-- customers) and the totals per member read it in group order.
CREATE INDEX 消费记录_会员卡号_会员姓名 ON 消费记录(会员卡号, 会员姓名, 日期);
-- The history's order; its footer sums (quantity, amount) and row count read
-- this index alone, never the rows.
CREATE INDEX 消费记录_日期_会员卡号_金额 ON 消费记录(日期, 会员卡号, 数量, 消费金额);

CREATE TABLE 口头挂失记录 (
  会员卡号 TEXT COLLATE NOCASE,
  会员姓名 TEXT COLLATE NOCASE,
  口头挂失日期 TEXT,
  口头挂失时间 TEXT,
  挂失经手人 TEXT COLLATE NOCASE,
  取消挂失日期 TEXT,
  取消挂失时间 TEXT,
  取消挂失经手人 TEXT COLLATE NOCASE
);
CREATE INDEX 口头挂失记录_会员卡号 ON 口头挂失记录(会员卡号);
CREATE INDEX 口头挂失记录_口头挂失日期 ON 口头挂失记录(口头挂失日期);

CREATE TABLE 挂失记录 (
  旧卡号 TEXT COLLATE NOCASE,
  新卡号 TEXT COLLATE NOCASE,
  会员姓名 TEXT COLLATE NOCASE,
  原有积分 REAL,
  日期 TEXT,
  时间 TEXT,
  经手人 TEXT COLLATE NOCASE
);
CREATE INDEX 挂失记录_旧卡号 ON 挂失记录(旧卡号);
CREATE INDEX 挂失记录_新卡号 ON 挂失记录(新卡号);
CREATE INDEX 挂失记录_日期 ON 挂失记录(日期);

CREATE TABLE 操作员 (
  操作员 TEXT NOT NULL COLLATE NOCASE,
  姓名 TEXT,
  密码 TEXT,
  "1" INTEGER NOT NULL DEFAULT 0, "2" INTEGER NOT NULL DEFAULT 0, "3" INTEGER NOT NULL DEFAULT 0,
  "4" INTEGER NOT NULL DEFAULT 0, "5" INTEGER NOT NULL DEFAULT 0, "6" INTEGER NOT NULL DEFAULT 0,
  "7" INTEGER NOT NULL DEFAULT 0, "8" INTEGER NOT NULL DEFAULT 0, "9" INTEGER NOT NULL DEFAULT 0,
  "10" INTEGER NOT NULL DEFAULT 0, "11" INTEGER NOT NULL DEFAULT 0, "12" INTEGER NOT NULL DEFAULT 0,
  "13" INTEGER NOT NULL DEFAULT 0, "14" INTEGER NOT NULL DEFAULT 0, "15" INTEGER NOT NULL DEFAULT 0,
  "16" INTEGER NOT NULL DEFAULT 0, "17" INTEGER NOT NULL DEFAULT 0, "18" INTEGER NOT NULL DEFAULT 0,
  "19" INTEGER NOT NULL DEFAULT 0, "20" INTEGER NOT NULL DEFAULT 0, "21" INTEGER NOT NULL DEFAULT 0,
  "22" INTEGER NOT NULL DEFAULT 0, "23" INTEGER NOT NULL DEFAULT 0, "24" INTEGER NOT NULL DEFAULT 0,
  "25" INTEGER NOT NULL DEFAULT 0, "26" INTEGER NOT NULL DEFAULT 0, "27" INTEGER NOT NULL DEFAULT 0,
  "28" INTEGER NOT NULL DEFAULT 0, "29" INTEGER NOT NULL DEFAULT 0, "30" INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX 操作员_操作员 ON 操作员(操作员);

CREATE TABLE 礼品 (
  礼品名称 TEXT COLLATE NOCASE,
  单位 TEXT COLLATE NOCASE,
  数量 REAL,
  需要积分 REAL
);
CREATE INDEX 礼品_礼品名称 ON 礼品(礼品名称, 单位);

CREATE TABLE 礼品入库记录 (
  礼品名称 TEXT COLLATE NOCASE,
  单位 TEXT COLLATE NOCASE,
  数量 REAL,
  备注 TEXT,
  日期 TEXT,
  需要积分 REAL,
  经手人 TEXT COLLATE NOCASE
);
CREATE INDEX 礼品入库记录_日期 ON 礼品入库记录(日期);

CREATE TABLE 礼品使用记录 (
  单据号 TEXT,
  会员卡号 TEXT COLLATE NOCASE,
  会员姓名 TEXT COLLATE NOCASE,
  手机 TEXT COLLATE NOCASE,
  礼品名称 TEXT COLLATE NOCASE,
  单位 TEXT COLLATE NOCASE,
  数量 REAL,
  日期 TEXT,
  经手人 TEXT COLLATE NOCASE
);
CREATE INDEX 礼品使用记录_单据号 ON 礼品使用记录(单据号);
CREATE INDEX 礼品使用记录_会员卡号 ON 礼品使用记录(会员卡号);
CREATE INDEX 礼品使用记录_日期 ON 礼品使用记录(日期);

CREATE TABLE 商品管理 (
  拼音 TEXT COLLATE NOCASE,
  商品名称 TEXT COLLATE NOCASE,
  单位 TEXT COLLATE NOCASE,
  规格 TEXT COLLATE NOCASE,
  售价 REAL
);
CREATE INDEX 商品管理_商品名称 ON 商品管理(商品名称, 单位, 规格);
CREATE INDEX 商品管理_拼音 ON 商品管理(拼音);

CREATE TABLE 短信设置 (
  用户帐户 TEXT,
  用户密码 TEXT,
  签名 TEXT,
  消费发 INTEGER NOT NULL DEFAULT 0,
  兑换发 INTEGER NOT NULL DEFAULT 0,
  生日发 INTEGER NOT NULL DEFAULT 0,
  欠费发 INTEGER NOT NULL DEFAULT 0,
  备发1 INTEGER NOT NULL DEFAULT 0,
  备发2 INTEGER NOT NULL DEFAULT 0,
  备发3 INTEGER NOT NULL DEFAULT 0,
  备发4 INTEGER NOT NULL DEFAULT 0,
  备发5 INTEGER NOT NULL DEFAULT 0,
  消费短信 TEXT,
  兑换短信 TEXT,
  生日短信 TEXT,
  欠费短信 TEXT,
  短信1 TEXT,
  短信2 TEXT,
  短信3 TEXT,
  短信4 TEXT,
  短信5 TEXT
);

CREATE TABLE 生日短信记录 (
  日期 TEXT
);
CREATE INDEX 生日短信记录_日期 ON 生日短信记录(日期);

-- The members greeted on each day, so that a greeting cut short by the
-- gateway goes on at the next start with those not yet greeted. Added after
-- shops had their databases: "IF NOT EXISTS" statements also run on an
-- existing database when the program opens it.
CREATE TABLE IF NOT EXISTS 生日短信明细 (
  日期 TEXT,
  会员卡号 TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX IF NOT EXISTS 生日短信明细_日期_会员卡号 ON 生日短信明细(日期, 会员卡号);

CREATE TABLE 票尾 (
  票尾 TEXT
);
