ç
ç•
•N±†SN0D¥†3Mç<
N±†SN¥•çN
±†SN0D¥†3Mç<
N±†SN¥†M3D0ç†M3D0ç
