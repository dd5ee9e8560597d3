#pragma once
// The program's user-visible texts (GBK), each stated once.
#include "platform/Config.h"

#include <string>

namespace res {

inline constexpr const char* kTitleVantri = "Vantri.Lalora";
inline constexpr const char* kTitleLalora = "Lalora";

// The two data-fault texts: a fixed start, the maker's web address, "解决！".
inline std::string Code1001Text() {
    return std::string("CODE:1001，程序被损坏，请联系") +
           platform::Config::Instance().MakerAddress() + "解决！";
}
inline std::string Code1002Text() {
    return std::string("CODE:1002，程序数据被损坏，请联系") +
           platform::Config::Instance().MakerAddress() + "解决！";
}

// Main window.
inline constexpr const char* kMainWindowText = "Lalora-Vantri";
inline constexpr const char* kMainCaption = " Lalora";  // drawn by the skin, blank included
inline constexpr const char* kStatusTextFormat = "现在有 %d 位宝宝在乐园";
inline constexpr const char* kTrayTip = "Lalora";
inline constexpr const char* kCloseQuestion = "您确定要退出Lalora吗？";

// What screen readers call the main window's frame buttons, which show only
// a picture; the maximise button is the restore button while the window is
// maximised.
inline constexpr const char* kNameClose = "关闭";
inline constexpr const char* kNameMaximize = "最大化";
inline constexpr const char* kNameRestore = "还原";
inline constexpr const char* kNameMinimize = "最小化";
inline constexpr const char* kNameMenu = "主菜单";
inline constexpr const char* kNameFeedback = "意见反馈";
inline constexpr const char* kNameSkin = "换肤";

// The menu button's pop-up.
inline constexpr const char* kMenuSettings = "设置";
inline constexpr const char* kMenuHomepage = "Lalora官网";
inline constexpr const char* kMenuAbout = "关于我们";
// Also the parents' corner's window title and the tray menu's item.
inline constexpr const char* kMenuParents = "家长中心";

// Categories and home tabs (also the template's button texts).
inline constexpr const char* kCategoryHome = "宝宝屋";
inline constexpr const char* kCategorySongs = "听儿歌";
inline constexpr const char* kCategoryStories = "讲故事";
inline constexpr const char* kCategoryKnowledge = "学知识";
inline constexpr const char* kCategoryGames = "玩游戏";
inline constexpr const char* kCategoryCartoons = "动画片";
inline constexpr const char* kCategoryClub = "儿童团";
inline constexpr const char* kTabLatest = "最新推荐";
inline constexpr const char* kTabFavourites = "宝宝爱看";
inline constexpr const char* kTabWatched = "宝宝看过";

// Item activation: a second title asked for while one is being fetched.
inline constexpr const char* kBusyDownloading =
    "别急，看看右下方，还有东东在下载呢，一个一个来吧：）";
// A title fetch that failed: shown small beside the progress bar until the
// next title is chosen.
inline constexpr const char* kFetchFailedNotice = "没有连上，请稍后再试";
// For the parent (the child sees a sleeping cloud): the picture over the content
// area and the mark on a title while the download server cannot be reached.
inline constexpr const char* kOfflinePicture =
    "连不上下载服务器：这个节目还没有下载。已经下载的节目照样可以看。";
inline constexpr const char* kOfflineMark = "连不上下载服务器，还没有下载";
// A title fetch that found no usable cache folder (formatted with the folder).
inline constexpr const char* kCacheFolderUnusableFormat =
    "节目没有地方存放：文件夹“%s”不存在或不能写入。请在“设置”里选一个能用的文件夹。";
// A title fetch not started: the cache folder's disk is nearly full.
inline constexpr const char* kCacheDiskFull =
    "磁盘快满了，新节目放不下。请家长在“家长中心”里清理缓存，或在“设置”里换一个文件夹。";

// Favourites (formatted with the title).
inline constexpr const char* kFavouriteAgainFormat = "您已经为宝宝收藏过“%s”咯！";
inline constexpr const char* kFavouriteAddedFormat = "哇哇，成功为宝宝收藏“%s”咯！";
inline constexpr const char* kFavouriteFailedFormat = "555~~~，为宝宝收藏“%s”没有成功哦！";

// Settings dialog: the autostart check box (it starts with the desktop
// session here, not with Windows), the folder chooser's title and the
// autostart failure.
inline constexpr const char* kAutostartCheckBox = "自动启动Lalora（系统启动时）";
// Screen readers' names of the cache folder's field and of its "..." button.
inline constexpr const char* kNameCacheFolder = "缓存路径";
inline constexpr const char* kNameBrowse = "选择文件夹";
inline constexpr const char* kBrowseCacheFolderTitle = "请选择保存视频的文件夹";
inline constexpr const char* kAutostartFailed = "系统参数错误，不能随系统启动！";

// The skin chooser: screen readers' names of its pages, its swatches (in the
// order of their items, the colours from the first, the textures and the
// themes) and its sliders (as the captions drawn beside them).
inline constexpr const char* kChooserPages[] = {"颜色", "纹理", "主题"};
inline constexpr const char* kChooserColours[] = {"浅棕", "橙色", "绿色", "青色",
                                                  "天蓝", "蓝色", "紫色", "灰色"};
inline constexpr const char* kChooserTextureFormat = "纹理 %d";
inline constexpr const char* kChooserNoTexture = "无纹理";
inline constexpr const char* kChooserThemes[] = {"阳光", "花朵", "森林", "海洋"};
inline constexpr const char* kNameHue = "色调";
inline constexpr const char* kNameSaturation = "饱和";
inline constexpr const char* kNameBrightness = "亮度";
inline constexpr const char* kNameTransparency = "透明";

// The feedback dialog's title (template 180).
inline constexpr const char* kFeedbackTitle = "让Lalora更完善";

// What screen readers call the player's buttons, which show only a picture.
inline constexpr const char* kNameFavourite = "收藏";
inline constexpr const char* kNamePlay = "播放";
inline constexpr const char* kNamePause = "暂停";
inline constexpr const char* kNameStop = "停止";
inline constexpr const char* kNameFullScreen = "全屏";

// Player panel status line.
inline constexpr const char* kPlayerPreparing = "正在准备，请稍等...  ";
inline constexpr const char* kPlayerWatchingFormat = "您在看：%s(%d/%d)";
// The button of a title that went on where it was left: start it afresh.
inline constexpr const char* kPlayerFromStart = "从头看";

// The page a browser shows when its page cannot be loaded; %1 is the address
// to try again (HTML-escaped).
inline constexpr const char* kLoadFailedPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Lalora</title><style>"
    "html,body{margin:0;height:100%;background:#fff8e8;font-family:sans-serif;color:#7a4a1e}"
    "body{display:flex;align-items:center;justify-content:center;text-align:center}"
    ".cloud{width:120px;height:48px;margin:0 auto 18px;background:#bfe3ff;border-radius:30px;"
    "position:relative}.cloud:before{content:'';position:absolute;width:56px;height:56px;"
    "left:24px;top:-28px;background:#bfe3ff;border-radius:50%}"
    "h1{font-size:22px;margin:0 0 8px}p{margin:0 0 18px;font-size:15px}"
    "a{display:inline-block;padding:8px 22px;border-radius:20px;background:#ff9a3c;"
    "color:#fff;text-decoration:none;font-weight:bold}</style></head><body><div>"
    "<div class=\"cloud\"></div><h1>网络开小差啦</h1><p>请爸爸妈妈看看网络，再点下面试一试。</p>"
    "<a href=\"%1\">再试一次</a></div></body></html>";

// The parents' corner: the keypad. Texts for the parent; the child sees pictures.
inline constexpr const char* kKeypadClear = "清除";
inline constexpr const char* kKeypadBack = "退格";
inline constexpr const char* kKeypadOk = "确定";
inline constexpr const char* kKeypadDigitFormat = "数字 %d";
inline constexpr const char* kKeypadShown = "已输入的数字";
inline constexpr const char* kCodeAsk = "请输入家长密码";
inline constexpr const char* kCodeNewFirst = "请设置家长密码（4到8位数字）";
inline constexpr const char* kCodeNewAgain = "请再输入一次新密码";
inline constexpr const char* kCodeChangeCurrent = "请输入现在的家长密码";
inline constexpr const char* kCodeNotTheSame = "两次输入的不一样，请重新设置";
inline constexpr const char* kCodeOnlyDigits = "只能输入数字";
inline constexpr const char* kCodeTooShort = "至少要4位数字";
inline constexpr const char* kCodeTooLong = "最多只能8位数字";
inline constexpr const char* kCodeEmpty = "请先输入数字";
inline constexpr const char* kCodeWrongFormat = "密码不对，还可以试 %d 次";
inline constexpr const char* kCodeLockedFormat = "输错太多次，键盘已锁定，%s 后再试";
inline constexpr const char* kCodeChanged = "家长密码已修改";
inline constexpr const char* kCodeSet = "家长密码已设置";

// The corner's pages.
inline constexpr const char* kPageTime = "时间";
inline constexpr const char* kPageRecord = "记录";
inline constexpr const char* kPageCache = "缓存";
inline constexpr const char* kPagePlayback = "播放";
inline constexpr const char* kPageCode = "密码";
inline constexpr const char* kPageComingFormat = "“%s”页面即将推出，敬请期待。";

// The time page.
inline constexpr const char* kWeekdays[7] = {"星期一", "星期二", "星期三", "星期四",
                                             "星期五", "星期六", "星期日"};
inline constexpr const char* kRuleBudget = "每天可以玩";
inline constexpr const char* kRuleWindow = "允许的时间段";
inline constexpr const char* kRuleWindowTo = "到";
inline constexpr const char* kRuleGrace = "时间到后，正在播放的节目还可以播完（最多）";
inline constexpr const char* kRuleRest = "休息提醒：每玩";
inline constexpr const char* kRuleRestFor = "休息";
inline constexpr const char* kRuleSound = "提醒时播放提示音";
inline constexpr const char* kMinutesSuffix = " 分钟";
inline constexpr const char* kRulesToAllDays = "把这一天的规则用到每一天";
inline constexpr const char* kRulesSaved = "已保存";
inline constexpr const char* kRulesWindowEmpty = "时间段的结束要晚于开始";
inline constexpr const char* kRulesNotSaved = "没能保存，请检查数据文件夹";
inline constexpr const char* kRulesNone = "还没有设置任何规则：Lalora 和原来一样使用。";
inline constexpr const char* kTodayUsedFormat = "今天已经玩了 %d 分钟";

// The store's health, on the corner's first page.
inline constexpr const char* kHealthRemoved =
    "家长中心的数据文件已被删除：原来的密码和规则都已清除，请重新设置。";
inline constexpr const char* kHealthRestored =
    "家长中心的数据文件损坏了，已另存一旁，现在使用的是最近一次完好的备份。";
inline constexpr const char* kHealthNoCopy =
    "家长中心的数据文件损坏了，已另存一旁，又没有备份：现在没有任何规则，请重新设置。";
inline constexpr const char* kHealthReadOnly =
    "数据文件夹不能写入：规则照样生效，但修改和用过的时间不会保存。";
inline constexpr const char* kHealthInUse =
    "另一个 Lalora 正在使用家长中心的数据文件：这里的修改不会保存。";
inline constexpr const char* kHealthNewer =
    "家长中心的数据文件来自更新版本的 Lalora：只读取，不会修改。";

// What the child sees (and the parent's choices behind the lock).
inline constexpr const char* kTimesUp = "今天的时间用完啦";
inline constexpr const char* kBedtime = "该睡觉啦";
inline constexpr const char* kRestText = "看看远处，休息一下眼睛";
inline constexpr const char* kParentLock = "家长解锁";
inline constexpr const char* kExtraMinutesFormat = "再玩 %d 分钟";
inline constexpr const char* kRestOfDay = "今天不再限制";
inline constexpr const char* kSkipRest = "跳过这次休息";
inline constexpr const char* kExtraTimeHeading = "今天再给孩子多少时间？";
inline constexpr const char* kSkipRestHeading = "现在结束这次休息吗？";
inline constexpr const char* kIndicatorLeftFormat = "今天还可以玩 %d 分钟";
inline constexpr const char* kIndicatorBedtimeFormat = "离睡觉还有 %d 分钟";
inline constexpr const char* kIndicatorNoLimit = "今天不限时间";
inline constexpr const char* kWarningPicture = "时间快到了";

// What was watched (记录).
inline constexpr const char* kRecordNothing = "还没有记录";
inline constexpr const char* kRecordDaysTitle = "最近14天每天玩的时间";
inline constexpr const char* kRecordMinutesAxis = "分钟";
inline constexpr const char* kRecordPlayed = "玩的时间";
inline constexpr const char* kRecordBudget = "当天的限额";
inline constexpr const char* kRecordDayFormat = "%d月%d日";
// The days' axis: each bar its day of the month, the months under the axis.
inline constexpr const char* kRecordAxisDayFormat = "%d日";
inline constexpr const char* kRecordRangeFormat = "%s 至 %s";
inline constexpr const char* kRecordWeekdays[7] = {"周一", "周二", "周三", "周四",
                                                   "周五", "周六", "周日"};
inline constexpr const char* kRecordDayTipFormat = "%s：玩了 %d 分 %d 秒";
inline constexpr const char* kRecordWeekTitleFormat = "本周看过的节目（%s起）";
inline constexpr const char* kRecordColumns[5] = {"节目", "分类", "分钟", "次数", "最后播放"};
inline constexpr const char* kRecordTopTitle = "本周最常看的十个节目";
inline constexpr const char* kRecordTitleTipFormat = "%s：%d 分 %d 秒";
inline constexpr const char* kRecordEventsTitle = "最近14天的事件";
inline constexpr const char* kRecordWhenFormat = "%d月%d日 %02d:%02d";
inline constexpr const char* kEventExtraFormat = "多给了 %lld 分钟";
inline constexpr const char* kEventRestOfDay = "今天剩下的时间不再限制";
inline constexpr const char* kEventClockAheadFormat = "电脑时钟被调快了 %s（不影响已玩的时间）";
inline constexpr const char* kEventClockBackFormat = "电脑时钟被调慢了 %s（不影响已玩的时间）";
inline constexpr const char* kEventZoneFormat = "时区改了：%s（不影响已玩的时间）";
inline constexpr const char* kEventDateBackFormat = "日期被调回了 %lld 天，接着算后一天的时间";
inline constexpr const char* kEventRestSkippedFormat = "跳过了休息（还剩 %s）";
inline constexpr const char* kEventWrongCodeFormat = "密码输错了（连续第 %lld 次）";
inline constexpr const char* kEventLockedFormat = "密码输错太多次，键盘锁定 %s";
inline constexpr const char* kEventRestored = "数据文件损坏，已用备份恢复";
inline constexpr const char* kEventNotRestored = "数据文件损坏，没有备份，规则已清除";
inline constexpr const char* kDurationHoursFormat = "%lld 小时 %lld 分钟";
inline constexpr const char* kDurationMinutesFormat = "%lld 分钟";
inline constexpr const char* kDurationSecondsFormat = "%lld 秒";

// The disk (缓存).
inline constexpr const char* kCacheFolderFormat = "缓存文件夹：%s";
inline constexpr const char* kCacheNoFolder = "还没有选择缓存文件夹（在“设置”里选择）。";
inline constexpr const char* kCacheSummaryFormat = "已缓存 %d 个节目，共 %s";
inline constexpr const char* kCacheFreeFormat = "磁盘还剩 %s";
inline constexpr const char* kCacheFreeUnknown = "磁盘剩余空间未知";
inline constexpr const char* kCacheDiskBar = "缓存占用的磁盘空间";
inline constexpr const char* kCacheCap = "缓存最多占用";
inline constexpr const char* kCacheNoCap = "不限";
inline constexpr const char* kCacheTitles = "缓存的节目（最久没播放的在最上面）";
inline constexpr const char* kCacheColumns[3] = {"节目", "大小", "最后播放"};
inline constexpr const char* kCacheClear = "清空缓存";
inline constexpr const char* kCacheClearAsk =
    "要删除所有缓存的节目吗？正在播放的节目会保留，删除的节目下次播放时会重新下载。";
inline constexpr const char* kCacheClearing = "正在清空缓存…";
inline constexpr const char* kCacheClearedFormat = "已删除 %d 个文件";
inline constexpr const char* kCacheLeftovers = "清理未完成的下载";
inline constexpr const char* kCacheLeftoversFormat = "已清理 %d 个未完成的下载";
inline constexpr const char* kCacheCapSavedFormat = "已保存；为此删除了 %d 个最久没播放的节目";
inline constexpr const char* kCacheEmpty = "缓存里还没有节目";

// Playing (播放).
inline constexpr const char* kPlaybackResume = "从上次停下的地方继续播放";
inline constexpr const char* kPlaybackResumeHint =
    "离开一个节目时记住播放到哪里，下次接着看；播放器上的“从头看”可以从头开始。"
    "节目开始的 10 秒内和最后一小段不记。";
inline constexpr const char* kPlaybackDownloadedOnly = "只显示已下载";
inline constexpr const char* kPlaybackDownloadedOnlyHint =
    "节目列表里只显示已经下载到这台电脑上的节目，不用上网也能看。";

}  // namespace res
