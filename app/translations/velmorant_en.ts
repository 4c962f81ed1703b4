<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The English captions of the window, shown when the editor is started with the language option "en".
     Every caption of the main window, the zoom window and the about box has a message here, the
     English ones too (as themselves): a test fails for a caption without one. -->
<TS version="2.1" language="en" sourcelanguage="ar">
<context>
    <name>Velmorant</name>
    <message>
        <source>المعلومات</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>الجرافيك</source>
        <translation>Graphics</translation>
    </message>
    <message>
        <source>تعديل</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>الهيدر</source>
        <translation>Header</translation>
    </message>
    <message>
        <source>الاسم: </source>
        <translation>Name: </translation>
    </message>
    <message>
        <source>النوع :</source>
        <translation>Type :</translation>
    </message>
    <message>
        <source>التاريخ :</source>
        <translation>Date :</translation>
    </message>
    <message>
        <source>Size : </source>
        <translation>Size : </translation>
    </message>
    <message>
        <source>خاص</source>
        <translation>Special</translation>
    </message>
    <message>
        <source> GUI Data مضغوط</source>
        <translation> GUI Data compressed</translation>
    </message>
    <message>
        <source>الجرافيك </source>
        <translation>Graphics </translation>
    </message>
    <message>
        <source>الالوان : 0 لون</source>
        <translation>Colours : 0 colours</translation>
    </message>
    <message>
        <source>الجلاافيك: 0 items</source>
        <translation>Graphics: 0 items</translation>
    </message>
    <message>
        <source>Graphic Information </source>
        <translation>Graphic Information </translation>
    </message>
    <message>
        <source>Data Size: 0</source>
        <translation>Data Size: 0</translation>
    </message>
    <message>
        <source>Uncompressed Data Size: 0</source>
        <translation>Uncompressed Data Size: 0</translation>
    </message>
    <message>
        <source>Height : 0</source>
        <translation>Height : 0</translation>
    </message>
    <message>
        <source>Width : 0</source>
        <translation>Width : 0</translation>
    </message>
    <message>
        <source>Offset:  0</source>
        <translation>Offset:  0</translation>
    </message>
    <message>
        <source>Graphic ID :  #000000</source>
        <translation>Graphic ID :  #000000</translation>
    </message>
    <message>
        <source>0/0</source>
        <translation>0/0</translation>
    </message>
    <message>
        <source>&lt;</source>
        <translation>&lt;</translation>
    </message>
    <message>
        <source>&gt;</source>
        <translation>&gt;</translation>
    </message>
    <message>
        <source>تغير الجرافيك المبدل</source>
        <translation>Replace the graphic</translation>
    </message>
    <message>
        <source>Same colours in the palette :  0</source>
        <translation>Same colours in the palette :  0</translation>
    </message>
    <message>
        <source>Use Tranparent Color :</source>
        <translation>Use Tranparent Color :</translation>
    </message>
    <message>
        <source>تحميل الجرافيك</source>
        <translation>Load graphic</translation>
    </message>
    <message>
        <source>&amp;الملف</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;تحميل الملف</source>
        <translation>&amp;Load file</translation>
    </message>
    <message>
        <source>الملفات الأخيرة</source>
        <translation>Recent files</translation>
    </message>
    <message>
        <source>&amp;خروج</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>الال&amp;وان</source>
        <translation>&amp;Colours</translation>
    </message>
    <message>
        <source>&amp;استخراج</source>
        <translation>&amp;Extract</translation>
    </message>
    <message>
        <source>&amp;اعادة</source>
        <translation>&amp;Reset</translation>
    </message>
    <message>
        <source>&amp;تحميل من المجلد</source>
        <translation>Load from &amp;folder</translation>
    </message>
    <message>
        <source>استخراج ملف الالوان</source>
        <translation>Extract palette file</translation>
    </message>
    <message>
        <source>تحميل ملف الالوان</source>
        <translation>Load palette file</translation>
    </message>
    <message>
        <source>استخراج PNG</source>
        <translation>Extract PNG</translation>
    </message>
    <message>
        <source>Check shared color</source>
        <translation>Check shared color</translation>
    </message>
    <message>
        <source>ال&amp;جرافيك</source>
        <translation>&amp;Graphics</translation>
    </message>
    <message>
        <source>استخراج</source>
        <translation>Extract</translation>
    </message>
    <message>
        <source>&amp;تكبير</source>
        <translation>&amp;Zoom</translation>
    </message>
    <message>
        <source>استيراد: أقرب لون</source>
        <translation>Import: nearest colour</translation>
    </message>
    <message>
        <source>استيراد: تنقيط Floyd–Steinberg</source>
        <translation>Import: Floyd–Steinberg dithering</translation>
    </message>
    <message>
        <source>استيراد: تنقيط Bayer 4×4</source>
        <translation>Import: ordered dithering (Bayer 4×4)</translation>
    </message>
    <message>
        <source>استيراد: الألوان الموجودة فقط</source>
        <translation>Import: existing colours only</translation>
    </message>
    <message>
        <source>تحرير المدخل...</source>
        <translation>Edit entry...</translation>
    </message>
    <message>
        <source>تحرير مدخل الالوان</source>
        <translation>Palette entry</translation>
    </message>
    <message>
        <source>ألفا</source>
        <translation>Alpha</translation>
    </message>
    <message>
        <source>اللون المعروض</source>
        <translation>Shown colour</translation>
    </message>
    <message>
        <source>اختيار اللون...</source>
        <translation>Pick colour...</translation>
    </message>
    <message>
        <source>ضبط الالوان...</source>
        <translation>Adjust colours...</translation>
    </message>
    <message>
        <source>تدرج الالوان</source>
        <translation>Gradient</translation>
    </message>
    <message>
        <source>ضبط الالوان</source>
        <translation>Adjust colours</translation>
    </message>
    <message>
        <source>درجة اللون</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>التشبع</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>الإضاءة</source>
        <translation>Lightness</translation>
    </message>
    <message>
        <source>تكبير الجرافيك</source>
        <translation>Zoom the graphic</translation>
    </message>
    <message>
        <source>كل الجرافيك</source>
        <translation>All graphics</translation>
    </message>
    <message>
        <source>الترتيب :</source>
        <translation>Sort :</translation>
    </message>
    <message>
        <source>بحث ID :</source>
        <translation>Find ID :</translation>
    </message>
    <message>
        <source>التكبير :</source>
        <translation>Zoom :</translation>
    </message>
    <message>
        <source>الشبكة</source>
        <translation>Grid</translation>
    </message>
    <message>
        <source>&amp;Velmorant</source>
        <translation>&amp;Velmorant</translation>
    </message>
    <message>
        <source>&amp;تجميع</source>
        <translation>&amp;Compile</translation>
    </message>
    <message>
        <source>&amp;دمج في الفلاش</source>
        <translation>&amp;Merge into the flash</translation>
    </message>
    <message>
        <source>&amp;ابتكار GUI file</source>
        <translation>C&amp;reate GUI file</translation>
    </message>
    <message>
        <source>&amp;استخراج Velmorant</source>
        <translation>E&amp;xtract Velmorant</translation>
    </message>
    <message>
        <source>تصدير الثيم</source>
        <translation>Export theme</translation>
    </message>
    <message>
        <source>تطبيق الثيم</source>
        <translation>Apply theme</translation>
    </message>
    <message>
        <source>تصدير الورقة</source>
        <translation>Export sheet</translation>
    </message>
    <message>
        <source>استيراد الورقة</source>
        <translation>Import sheet</translation>
    </message>
    <message>
        <source>&amp;مساعدة</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;عن البرنامج</source>
        <translation>&amp;About the program</translation>
    </message>
    <message>
        <source>عن</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Velmorant Editor- palette graphics</source>
        <translation>Velmorant Editor- palette graphics</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>By the Velmorant team</source>
        <translation>By the Velmorant team</translation>
    </message>
    <message>
        <source>نعم</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;تحرير</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>&amp;تراجع</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>&amp;إلغاء التراجع</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>استخدام الالوان</source>
        <translation>Colour usage</translation>
    </message>
    <message>
        <source>Index</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>RGB</source>
        <translation>RGB</translation>
    </message>
    <message>
        <source>Alpha</source>
        <translation>Alpha</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>Pixels</translation>
    </message>
    <message>
        <source>Graphics</source>
        <translation>Graphics</translation>
    </message>
    <message>
        <source>Marks</source>
        <translation>Marks</translation>
    </message>
    <message>
        <source>A :</source>
        <translation>A :</translation>
    </message>
    <message>
        <source>Used by</source>
        <translation>Used by</translation>
    </message>
    <message>
        <source>B :</source>
        <translation>B :</translation>
    </message>
    <message>
        <source>Swap A and B</source>
        <translation>Swap A and B</translation>
    </message>
    <message>
        <source>Merge A into B</source>
        <translation>Merge A into B</translation>
    </message>
    <message>
        <source>Recolour</source>
        <translation>Recolour</translation>
    </message>
    <message>
        <source>Pencil</source>
        <translation>Pencil</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>Fill</translation>
    </message>
    <message>
        <source>Eyedropper</source>
        <translation>Eyedropper</translation>
    </message>
    <message>
        <source>&amp;نسخ الجرافيك</source>
        <translation>&amp;Copy graphic</translation>
    </message>
    <message>
        <source>&amp;لصق الجرافيك</source>
        <translation>&amp;Paste graphic</translation>
    </message>
</context>
</TS>
